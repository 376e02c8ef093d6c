/*
 * Builds a window of four pages whose controls hold the packer's settings, and turns a press of
 * either command button into a packer launch. The constructor creates the pages, and each page's
 * method places its controls and attaches their handlers. A press takes one snapshot of the
 * controls through Options, builds the parameter text from it and hands both to RunPacker. There
 * Refusal can stop the launch with a message; otherwise a started packer is recorded in runs_,
 * which later presses consult before starting another on the same file.
 */
#include "kompa/main.h"

#include <algorithm>
#include <utility>

#include "controls/QorXPBitBtn.h"
#include "kompa/Packer.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TabOrder.h"
#include "platform/ui/TrackBar.h"
#include "platform/win/Process.h"
#include "skin/SkinFiles.h"

namespace qor {

namespace {

constexpr int kClientWidth = 495;
constexpr int kClientHeight = 304;
constexpr int kFontHeight = 13;
constexpr int kLineHeight = 17;
constexpr int kCheckWidth = 470;
constexpr int kGroupWidth = 487;
constexpr int kButtonBorder = 4;
constexpr int kLevelWidth = 14;
constexpr int kLinkWidth = 144;
// The about page's remarks: five lines from y = 32 to 104.
constexpr int kRemarksTop = 32;
constexpr int kRemarksPitch = 18;

const char* const kBrowseFilter =
    "Исполняемые файлы (*.exe;*.com;*.sys;*.dll)|*.exe;*.com;*.sys;*.dll|Все файлы (*.*)|*.*";

const char* const kRemarks[] = {
    "Kompa собирает из флажков и переключателей",
    "командную строку упаковщика UPX и запускает его,",
    "чтобы ключи не приходилось помнить и набирать.",
    "Сжимает и распаковывает сам UPX, а его сообщения",
    "видны в окне консоли, если оно включено.",
};

TFont FormFont() {
    TFont font;
    font.Name = "Tahoma";
    font.Height = kFontHeight;
    return font;
}

// Measures on a canvas of its own, so a width can be known before the label that needs it exists.
int TextWidthIn(const TFont& font, const std::string& text) {
    TCanvas measure;
    measure.Font = font;
    return measure.TextWidth(text);
}

// Owner and parent are separate: the callers here pass the form as owner and the tab sheet as
// parent.
template <class T>
T* Place(TComponent* owner, TWinControl* parent, int left, int top, int width, int height) {
    auto* control = new T(owner);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// Sets no width or height. A caller that wants a fixed box turns auto-sizing off and sets the
// bounds afterwards, as Label5 and Label13 do.
TLabel* PlaceLabel(TComponent* owner, TWinControl* parent, int left, int top, const std::string& caption) {
    auto* label = new TLabel(owner);
    label->SetParent(parent);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(caption);
    return label;
}

TCheckBox* PlaceCheck(TComponent* owner, TWinControl* parent, int left, int top, const std::string& caption, bool checked) {
    auto* box = Place<TCheckBox>(owner, parent, left, top, kCheckWidth, kLineHeight);
    box->SetCaption(caption);
    box->SetChecked(checked);
    return box;
}

// An itemIndex of -1 with no items leaves nothing selected, which is how a group serves as a bare
// frame.
TRadioGroup* PlaceGroup(TComponent* owner, TWinControl* parent, int top, int height, const std::string& caption,
                        const std::vector<std::string>& items, int itemIndex) {
    auto* group = Place<TRadioGroup>(owner, parent, 0, top, kGroupWidth, height);
    group->SetCaption(caption);
    group->SetItems(items);
    group->SetItemIndex(itemIndex);
    return group;
}

}  // namespace

std::string AuthorMail() { return QOR_KOMPA_MAIL; }

TMainForm::TMainForm(TComponent* owner, std::string programFolder, std::string skinFolder)
    : TForm(owner), programFolder_(std::move(programFolder)), skinFolder_(std::move(skinFolder)) {
    SetCaption("Kompa v 1.0");
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetPosition(poScreenCenter);
    SetColor(clBtnFace);
    SetFont(FormFont());
    SetClientSize(kClientWidth, kClientHeight);

    PageControl1 = new TPageControl(this);
    PageControl1->SetParent(this);
    PageControl1->SetAlign(alClient);
    // AddPage attaches each sheet to PageControl1, so the control has to exist before these calls.
    // The active index 0 set below relies on the pack page being added first.
    CreatePackPage();
    CreatePePage();
    CreateMorePage();
    CreateAboutPage();
    PageControl1->SetActivePageIndex(0);

    // Both browse buttons share this one dialog, so the filter is set once.
    OpenDialog1.Filter = kBrowseFilter;
}

TTabSheet* TMainForm::AddPage(const std::string& caption) {
    auto* page = new TTabSheet(this);
    page->SetPageControl(PageControl1);
    page->SetCaption(caption);
    return page;
}

void TMainForm::CreatePackPage() {
    TabSheet1 = AddPage("Сжатие");
    TTabSheet* page = TabSheet1;
    Label1 = PlaceLabel(this, page, 8, 0, "Файл для сжатия/распаковки:");
    // The edit spans x = 8 to 462, where its 20 wide button begins. The anchors let the edit
    // stretch while the button keeps to the right edge.
    Edit1 = Place<TEdit>(this, page, 8, 24, 454, 20);
    Edit1->SetBorderStyle(bsNoBorder);
    Edit1->SetAnchors(akLeft | akTop | akRight);
    Button1 = Place<TButton>(this, page, 462, 24, 20, 20);
    Button1->SetCaption("...");
    Button1->SetAnchors(akTop | akRight);
    CheckBox2 = PlaceCheck(this, page, 8, 56, "Создать резервную копию", true);
    CheckBox3 = PlaceCheck(this, page, 8, 80, "Показать DOS-окно UPX", true);
    CheckBox1 = PlaceCheck(this, page, 8, 104, "Сжать в файл:", false);
    Edit2 = Place<TEdit>(this, page, 8, 128, 454, 20);
    Edit2->SetBorderStyle(bsNoBorder);
    Edit2->SetAnchors(akLeft | akTop | akRight);
    // CheckBox1 starts unchecked and its handler has not run, so the matching disabled state of
    // Edit2 and Button2 is set by hand.
    Edit2->SetEnabled(false);
    Button2 = Place<TButton>(this, page, 462, 128, 20, 20);
    Button2->SetCaption("...");
    Button2->SetAnchors(akTop | akRight);
    Button2->SetEnabled(false);
    Label2 = PlaceLabel(this, page, 8, 152, "Сжатие:");
    Label5 = PlaceLabel(this, page, 464, 152, std::to_string(kMaxLevel));
    // A fixed box keeps its size when the caption changes between one digit and "10". The first
    // caption is set directly because TrackBar1's handler is attached later.
    Label5->SetAutoSize(false);
    Label5->SetBounds(464, 152, kLevelWidth, 16);
    TrackBar1 = Place<TTrackBar>(this, page, 8, 176, 470, 33);
    // The range goes first, so that the starting position is set against the final limits.
    TrackBar1->SetRange(kMinLevel, kMaxLevel);
    TrackBar1->SetPosition(kMaxLevel);
    TrackBar1->SetFrequency(1);
    TrackBar1->SetTickMarks(tmTopLeft);
    Label3 = PlaceLabel(this, page, 8, 208, "быстрее");
    Label4 = PlaceLabel(this, page, 445, 208, "лучше");
    Label4->SetAnchors(akTop | akRight);

    auto picture = [&](const std::string& name) { return skin::SkinPicture(skinFolder_, name); };
    // One font serves the disabled, hover, pressed and down states, so the caption keeps its look
    // while the button's images change.
    TFont stateFont = FormFont();
    stateFont.Color = clWindowText;
    // Captures by reference, which holds because it is called just within this method and not
    // stored. The pack flag chooses the glyph; the click handlers are attached separately below.
    auto makeButton = [&](int left, const std::string& caption, bool pack, TAnchors anchors) {
        auto* button = Place<TQorXPBitBtn>(this, page, left, 234, 161, 33);
        button->SetCaption(caption);
        button->SetAnchors(anchors);
        button->EnableHover = true;
        button->SetTr(true);
        button->BorderHeight = kButtonBorder;
        button->SetNormalImage(picture(skin::XPButtonFile(skin::lkNormal)));
        button->SetHoverImage(picture(skin::XPButtonFile(skin::lkHover)));
        button->SetPrImage(picture(skin::XPButtonFile(skin::lkPressed)));
        button->SetGlyph(picture(skin::GlyphFile(pack)));
        button->SetDisabledFont(stateFont);
        button->SetHoverFont(stateFont);
        button->SetPrFont(stateFont);
        button->SetDownFont(stateFont);
        button->SetTabStop(true);
        return button;
    };
    QorXPBitBtn1 = makeButton(8, "Сжать", true, akLeft | akBottom);
    QorXPBitBtn2 = makeButton(317, "Распаковать", false, akRight | akBottom);
    // Differs from the order of creation: the output file's controls come right after the input's,
    // ahead of CheckBox2. The controls listed must already exist.
    SetTabOrder({Edit1, Button1, CheckBox1, Edit2, Button2, CheckBox2, TrackBar1, CheckBox3});

    // The handlers are attached after the starting values are set, so setting those values runs
    // none of them.
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    CheckBox1->OnClick = [this](TObject* s) { CheckBox1Click(s); };
    TrackBar1->OnChange = [this](TObject* s) { TrackBar1Change(s); };
    QorXPBitBtn1->OnClick = [this](TObject* s) { QorXPBitBtn1Click(s); };
    QorXPBitBtn2->OnClick = [this](TObject* s) { QorXPBitBtn2Click(s); };
}

void TMainForm::CreatePePage() {
    TabSheet2 = AddPage("win32/pe, rtm32/pe");
    TTabSheet* page = TabSheet2;
    // Options stores the item index as it is, so the items must stay in the order of
    // TExportSection. The other option groups depend on their enums in the same way.
    RadioGroup2 = PlaceGroup(this, page, 0, 65, " Экспортная секция ",
                             {"Сжать экспортную секцию", "Не сжимать экспортную секцию"}, esCompress);
    RadioGroup2->SetAnchors(akLeft | akTop | akRight);
    // This index even goes into the parameter text as a number: the third item, index 2, becomes
    // "--compress-icons=2". Reordering the items would change what is asked of the packer.
    RadioGroup1 = PlaceGroup(this, page, 72, 89, " Иконки ",
                             {"Не сжимать иконки", "Сжать все иконки, кроме первой",
                              "Сжать все иконки, кроме первой группы"},
                             imAllButFirstGroup);
    RadioGroup1->SetAnchors(akLeft | akTop | akRight);
    CheckBox4 = PlaceCheck(this, page, 0, 168, "Не сжимать ресурсы", false);
    RadioGroup3 = PlaceGroup(this, page, 192, 65, " Таблица релокаций ",
                             {"Удалить таблицу релокаций", "Не удалять таблицу релокаций"}, rtStrip);
}

void TMainForm::CreateMorePage() {
    TabSheet3 = AddPage("Дополнительно");
    TTabSheet* page = TabSheet3;
    RadioGroup4 = PlaceGroup(this, page, 0, 89, " Оверлей ",
                             {"Копировать оверлей", "Удалить оверлей", "Не сжимать программы с оверлеем"}, omCopy);
    // Only a titled frame around the two check boxes that lie on it.
    RadioGroup5 = PlaceGroup(this, page, 96, 73, " Форматы DOS ", {}, -1);
    // The frame covers y = 96 to 169. These two boxes end at 137 and 161, so they lie inside it,
    // while CheckBox7 at 176 starts below. All four are children of the page, not of the group.
    CheckBox5 = PlaceCheck(this, page, 8, 120, "Сделать так, чтобы сжатый com/exe/sys работал на любом 8086", false);
    CheckBox6 = PlaceCheck(this, page, 8, 144, "Не добавлять релокации в заголовок dos/exe", false);
    CheckBox7 = PlaceCheck(this, page, 8, 176, "watcom/le: сделать выходной файл LE, а не EXE", false);
    CheckBox8 = PlaceCheck(this, page, 8, 200, "djgpp2/coff: сделать выходной файл COFF, а не EXE", false);
}

void TMainForm::CreateAboutPage() {
    TabSheet4 = AddPage("О программе");
    TTabSheet* page = TabSheet4;
    Image1 = Place<TImage>(this, page, 8, 8, 96, 96);
    Image1->SetPicture(skin::SkinPicture(skinFolder_, skin::kAboutFile));
    Image1->SetTransparent(true);
    Label6 = PlaceLabel(this, page, 112, 8, "ВНИМАНИЕ: это не упаковщик, а лишь оболочка.");
    TFont bold = FormFont();
    bold.Style = fsBold;
    Label6->SetFont(bold);
    // Holds the addresses of the members, so the loop can fill them in turn. This array, kRemarks
    // and the loop's bound must keep the same count.
    TLabel** remarks[] = {&Label7, &Label8, &Label9, &Label10, &Label11};
    for (int i = 0; i < 5; ++i) *remarks[i] = PlaceLabel(this, page, 112, kRemarksTop + i * kRemarksPitch, kRemarks[i]);
    Label12 = PlaceLabel(this, page, 8, 128, "Автор: команда QOR. Пишите:");

    TFont link;
    link.Name = "MS Sans Serif";
    link.Height = kFontHeight;
    link.Style = fsBold;
    link.Color = clBlack;
    const std::string address = "<" + AuthorMail() + ">";
    // The address is set at build time: a longer one widens the link and its frame.
    const int linkWidth = std::max(kLinkWidth, TextWidthIn(link, address));
    // The frame reaches one pixel beyond the label on each side: it starts at 223, 127 against
    // 224, 128 and is two wider and two higher. With the minimum link width of 144 it is 146 wide.
    Shape1 = Place<TShape>(this, page, 223, 127, linkWidth + 2, 18);
    Shape1->Brush.Color = clWhite;
    Shape1->Pen.Color = clBlack;
    Label13 = PlaceLabel(this, page, 224, 128, address);
    // Without this the label could size itself to its text, and would no longer fill the frame
    // when the address is shorter than the minimum width.
    Label13->SetAutoSize(false);
    Label13->SetBounds(224, 128, linkWidth, 16);
    Label13->SetFont(link);
    Label13->SetCursor(crHandPoint);
    Label13->SetColor(clWhite);
    Label13->OnMouseEnter = [this](TObject* s) { Label13MouseEnter(s); };
    Label13->OnMouseLeave = [this](TObject* s) { Label13MouseLeave(s); };
    Label13->OnClick = [this](TObject* s) { Label13Click(s); };
}

// Copies the controls as they stand, without checking anything; Refusal does that later.
// OutputFile is filled even when WriteToFile is off, and the code that builds parameters and file
// lists then leaves it out.
TPackerOptions TMainForm::Options() const {
    TPackerOptions o;
    o.InputFile = Edit1->Text();
    o.WriteToFile = CheckBox1->Checked();
    o.OutputFile = Edit2->Text();
    o.KeepBackup = CheckBox2->Checked();
    o.ShowConsole = CheckBox3->Checked();
    o.Level = TrackBar1->Position();
    o.ExportSection = RadioGroup2->ItemIndex();
    o.Icons = RadioGroup1->ItemIndex();
    o.KeepResources = CheckBox4->Checked();
    o.RelocationTable = RadioGroup3->ItemIndex();
    o.Overlay = RadioGroup4->ItemIndex();
    o.Any8086 = CheckBox5->Checked();
    o.NoDosRelocs = CheckBox6->Checked();
    o.LeOutput = CheckBox7->Checked();
    o.CoffOutput = CheckBox8->Checked();
    return o;
}

void TMainForm::Browse(TEdit* edit) {
    const auto chosen = Dialogs().OpenFile(OpenDialog1);
    // A cancelled dialog leaves both the edit and the remembered name as they were.
    if (!chosen) return;
    // The dialog is shared, so the next browse starts with this name whichever button opens it.
    OpenDialog1.FileName = *chosen;
    edit->SetText(*chosen);
}

void TMainForm::Button1Click(TObject*) { Browse(Edit1); }
void TMainForm::Button2Click(TObject*) { Browse(Edit2); }

// Text already in Edit2 is kept while it is disabled, so checking the box again brings it back
// into use.
void TMainForm::CheckBox1Click(TObject*) {
    const bool toFile = CheckBox1->Checked();
    Edit2->SetEnabled(toFile);
    Button2->SetEnabled(toFile);
}

void TMainForm::TrackBar1Change(TObject*) { Label5->SetCaption(std::to_string(TrackBar1->Position())); }

void TMainForm::QorXPBitBtn1Click(TObject*) {
    // One snapshot feeds both the parameters and the file checks, so the names checked and
    // recorded are the ones the packer is given.
    const TPackerOptions o = Options();
    RunPacker(o, PackParameters(o));
}

// The same path as packing, with a different parameter text. The refusals and the record of
// running packers therefore cover both commands.
void TMainForm::QorXPBitBtn2Click(TObject*) {
    const TPackerOptions o = Options();
    RunPacker(o, UnpackParameters(o));
}

// Keeps the order and count of PassedFileNames, which Refusal relies on to pair a resolved path
// with the name the user typed.
std::vector<std::string> TMainForm::PassedFiles(const TPackerOptions& options) const {
    std::vector<std::string> files;
    // The packer runs in kompa's folder: relative names are taken from there.
    for (const std::string& name : PassedFileNames(options)) files.push_back(FileIdentity(programFolder_, name));
    return files;
}

// Returns the text of the first obstacle found, or nothing when the launch may go ahead. It is not
// const because asking runs_ also drops the packers that have ended.
std::optional<std::string> TMainForm::Refusal(const TPackerOptions& options) {
    const std::vector<std::string> names = PassedFileNames(options);
    // Empty names are caught before paths are resolved, since joining an empty name to the program
    // folder would yield the folder itself. Index 0 is the input; index 1 exists when writing to
    // another file is on.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].empty())
            return i == 0 ? "Не указан файл для сжатия/распаковки." : "Не указан файл, в который сжимать.";
    // Must come before the text is split into arguments: a quotation mark inside a name would end
    // its quotes early.
    if (const auto name = FirstUnquotableName(options))
        return "Имя файла содержит двойную кавычку, упаковщику его не передать:\n" + *name;
    // The comparison uses resolved paths, so a.exe and ./a.exe count as the same file, while the
    // message shows the name as typed. The output is checked as well as the input.
    const std::vector<std::string> files = PassedFiles(options);
    for (std::size_t i = 0; i < files.size(); ++i)
        if (runs_.Busy(files[i]))
            return "Упаковщик ещё работает с файлом\n" + names[i] + "\nДождитесь, пока он закончит.";
    return std::nullopt;
}

// A refusal ends the attempt before a packer is looked for. After that, a missing packer and a
// failed start both fall through to the error message at the end.
void TMainForm::RunPacker(const TPackerOptions& options, const std::string& parameters) {
    if (const auto refusal = Refusal(options)) {
        Dialogs().MessageBox(*refusal, kAppTitle, MB_OK | MB_ICONWARNING);
        return;
    }
    // The packer is searched for at each press, so one placed beside the program after it started
    // is found. Splitting the text gives the argument list that the launch needs, and the program
    // folder is also where PassedFiles resolves relative names.
    const TPackerLaunch launch{FindPacker(programFolder_), SplitParameters(parameters), programFolder_};
    if (!launch.Program.empty()) {
        // An empty function means that the start failed, so the condition tests the launch itself,
        // not whether the packer is still running.
        if (TPackerRuns::TRunning running = LaunchPacker(launch, options.ShowConsole, this)) {
            // Recorded after a successful start, so a failed launch does not leave its files
            // marked busy. The function moved in here is what Busy later calls to learn whether
            // the packer has ended.
            runs_.Add(PassedFiles(options), std::move(running));
            return;
        }
    }
    // An empty path means that the search found nothing; otherwise the path found is named. The
    // places searched are listed in both cases.
    const std::string what = launch.Program.empty() ? "Упаковщик UPX не найден."
                                                    : "Не удалось запустить упаковщик " + launch.Program + ".";
    Dialogs().MessageBox(what + "\nОн искался здесь:\n" + PackerSearchPlaces(programFolder_), kAppTitle,
                         MB_OK | MB_ICONERROR);
}

void TMainForm::Label13MouseEnter(TObject*) {
    // Changes a copy of the current font and sets it back, so the name, height and bold style
    // survive. Underlining is added to the style rather than replacing it.
    TFont font = Label13->Font();
    font.Color = clNavy;
    font.Style |= fsUnderline;
    Label13->SetFont(font);
}

void TMainForm::Label13MouseLeave(TObject*) {
    TFont font = Label13->Font();
    font.Color = clBlack;
    // Clears the underline bit alone: bold with underline goes back to bold. Repeating the call
    // changes nothing more.
    font.Style &= ~TFontStyles(fsUnderline);
    Label13->SetFont(font);
}

void TMainForm::Label13Click(TObject*) {
    // A failed opener is ignored: the address stays on the page to copy.
    ShellExecute("mailto:" + AuthorMail(), "");
}

}  // namespace qor
