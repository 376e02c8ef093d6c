#include "skindemo/Unit1.h"

#include <cstdio>
#include <memory>
#include <string>

#include "controls/QorAlphaImage.h"
#include "controls/QorCustomCheck.h"
#include "controls/QorCustomScrollbar.h"
#include "controls/QorCustomTreeView.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/Paths.h"
#include "skin/SkinFiles.h"
#include "skindemo/Skin.h"

namespace qor {

namespace {

// The window is 696 x 480 with its frame; the client area holds the menu bar,
// the tree (376 pixels high) and the three bottom rows.
constexpr int kClientWidth = 688;
constexpr int kTreeHeight = 376;
constexpr int kAlphaRowHeight = 21;
constexpr int kLabelRowHeight = 16;
constexpr int kCheckRowHeight = 16;
constexpr int kClientHeight = kMenuBarHeight + kTreeHeight + kAlphaRowHeight + kLabelRowHeight + kCheckRowHeight;
// Lower right of the second window, whose controls lie at its top left.
constexpr int kLeft = 320;
constexpr int kTop = 270;
constexpr int kFontHeight = 13;
// The system's menu font, which menus are drawn in rather than the form's.
constexpr int kMenuFontPoints = 8;

constexpr int kScrollbarWidth = 11;
constexpr int kScrollbarMax = 10;
constexpr int kScrollbarPos = 1;
constexpr int kThumbCaps = 5;
constexpr int kShaftHeight = 2;

constexpr TColor kTreeInk = RGB(0, 0, 160);

// The caption of the demo's message boxes: the title it leaves unset.
constexpr const char* kProgramName = "skindemo";
constexpr TColor kTreeBack = RGB(224, 224, 224);

TFont NamedFont(const char* name, TColor color = clWindowText) {
    TFont font;
    font.Name = name;
    font.Height = kFontHeight;
    font.Color = color;
    return font;
}

TFont MenuFont() {
    TFont font = NamedFont("Tahoma");
    font.SetSize(kMenuFontPoints);
    return font;
}

template <class T>
T* Docked(TComponent* owner, TWinControl* parent, TAlign align, int size) {
    auto* control = new T(owner);
    control->SetParent(parent);
    if (align == alLeft || align == alRight)
        control->SetWidth(size);
    else
        control->SetHeight(size);
    control->SetAlign(align);
    return control;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Where and why loading stopped, in the user's words.
std::string StopNotice(const TTreeFileReport& report) {
    const std::string at = "Строка " + std::to_string(report.StopLine) + ": ";
    const std::string rest = "; дальше файл не читался.\n";
    switch (report.Stop) {
        case TTreeFileReport::tsNone: return "";
        case TTreeFileReport::tsEarlyEnd: return "Файл кончился раньше, чем дерево.\n";
        case TTreeFileReport::tsNotNumber: return at + "вместо числа стоит другое" + rest;
        case TTreeFileReport::tsOutOfRange:
            return at + "число " + report.BadValue + " вне пределов 0–" + std::to_string(TmTreeItem::kMaxItems) + rest;
        case TTreeFileReport::tsTooDeep:
            return at + "вложенность глубже " + std::to_string(TQorCustomTreeView::kMaxDepth) + " уровней" + rest;
    }
    return "";
}

// What a load left out of the tree, or nothing when it read the file whole.
std::string LoadNotice(const TTreeFileReport& report) {
    if (report.Complete()) return "";
    std::string notice = "Дерево загружено не целиком.\n" + StopNotice(report);
    if (report.CutTexts)
        notice += "Длинные строки обрезаны до " + std::to_string(TQorCustomTreeView::kMaxTextLength) +
                  " байт: " + std::to_string(report.CutTexts) + " (первая — строка " +
                  std::to_string(report.FirstCutLine) + ").\n";
    return notice + "Загружено узлов: " + std::to_string(report.Nodes) + ".";
}

}  // namespace

TForm1::TForm1(TComponent* owner, const std::string& skinFolder) : TForm(owner) {
    SetCaption("Form1");
    SetColor(clBtnFace);
    SetFont(NamedFont("Tahoma"));
    SetBounds(kLeft, kTop, kClientWidth, kClientHeight);

    MainMenu1 = new TMainMenu(this);
    N1 = MainMenu1->Items().Add("Грузануть...", [this](TObject* s) { N1Click(s); });
    MainMenu1->AttachTo(this);
    // Menus are drawn in the system's menu font, not in the form's.
    MainMenu1->Bar()->SetFont(MenuFont());

    // The bottom rows, lowest first: each takes the bottom of what is left.
    QorCustomCheck1 = Docked<TQorCustomCheck>(this, this, alBottom, kCheckRowHeight);
    Label1 = Docked<TLabel>(this, this, alBottom, kLabelRowHeight);
    Label1->SetAutoSize(false);
    Label1->SetCaption("Label1");
    QorAlphaImage1 = Docked<TQorAlphaImage>(this, this, alBottom, kAlphaRowHeight);

    Panel1 = Docked<TPanel>(this, this, alClient, 0);
    Panel1->SetBevelOuter(bvNone);
    CSB = Docked<TQorCustomScrollbar>(this, Panel1, alRight, kScrollbarWidth);
    TV = Docked<TQorCustomTreeView>(this, Panel1, alClient, 0);

    TV->SetFont(NamedFont("MS Sans Serif", kTreeInk));
    TV->SetColor(kTreeBack);
    TV->SetLC(kTreeInk);
    TV->OnClickItem = [this](TObject* s, TmTreeItem* item) { TVClickItem(s, item); };
    TV->OnChangeScrollMax = [this](TObject* s) { TVChangeScrollMax(s); };

    SkinScrollbar(*CSB, skinFolder, kThumbCaps, kShaftHeight);
    CSB->SetMax(kScrollbarMax);
    CSB->SetPos(kScrollbarPos);
    CSB->BorderHeight = kThumbCaps;
    CSB->OnChangePos = [this](TObject* s) { CSBChangePos(s); };

    using namespace skin;
    QorCustomCheck1->SetNCN(SkinPicture(skinFolder, CheckFile(false, lkNormal)));
    QorCustomCheck1->SetNCO(SkinPicture(skinFolder, CheckFile(false, lkHover)));
    QorCustomCheck1->SetNCD(SkinPicture(skinFolder, CheckFile(false, lkPressed)));
    QorCustomCheck1->SetCN(SkinPicture(skinFolder, CheckFile(true, lkNormal)));
    QorCustomCheck1->SetCO(SkinPicture(skinFolder, CheckFile(true, lkHover)));
    QorCustomCheck1->SetCD(SkinPicture(skinFolder, CheckFile(true, lkPressed)));
    QorCustomCheck1->SetCaption("\"Галочки\"");
    QorCustomCheck1->SetFont(NamedFont("Tahoma"));
    QorCustomCheck1->OnChange = [this](TObject* s) { QorCustomCheck1Change(s); };

    OpenDialog1.Filter = "*.*|*.*";
    OnShow = [this](TObject* s) { FormShow(s); };
}

void TForm1::FormShow(TObject*) {
    TmTreeItem* root = TV->Add("Test1");
    root->AddChild("test2");
    root->Expanded = true;
    TmTreeItem* test3 = root->AddChild("test3");
    test3->AddChild("test4");
    test3->AddChild("test5");
    // The window has not been painted yet: no repaint is needed.
    QorAlphaImage1->Bmp32.LoadFromFile(skin::kLabelBarFile);
}

void TForm1::TVClickItem(TObject*, TmTreeItem* item) { Label1->SetCaption(item->Text); }

// One position more than the tree needs, so its last row can be shown whole.
void TForm1::TVChangeScrollMax(TObject*) { CSB->SetMax(TV->ScrollMax() + 2); }

void TForm1::CSBChangePos(TObject*) { TV->SetScrollPos(CSB->Pos()); }

void TForm1::N1Click(TObject*) {
    const auto chosen = Dialogs().OpenFile(OpenDialog1);
    if (!chosen) return;
    // A file that cannot be opened gives the tree no stream: it keeps its tree.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(ToHostPath(*chosen).c_str(), "r"));
    const std::string notice = LoadNotice(TV->LoadFromFILE(file.get()));
    if (!notice.empty()) Dialogs().MessageBox(notice, kProgramName, MB_OK | MB_ICONWARNING);
}

void TForm1::QorCustomCheck1Change(TObject*) { TV->SetChecks(QorCustomCheck1->Checked()); }

}  // namespace qor
