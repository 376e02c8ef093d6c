#pragma once
// kompa's window: the packer's options on four pages, the two commands and an
// about page. The controls hold the options; each command reads them afresh.

#include <optional>
#include <string>
#include <vector>

#include "kompa/PackerOptions.h"
#include "kompa/PackerRuns.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

namespace qor {

class TButton;
class TCheckBox;
class TEdit;
class TImage;
class TLabel;
class TPageControl;
class TQorXPBitBtn;
class TRadioGroup;
class TShape;
class TTabSheet;
class TTrackBar;

constexpr const char* kAppTitle = "Kompa";

// The mail link's address, set when the program is built.
std::string AuthorMail();

class TMainForm : public TForm {
public:
    // programFolder: where kompa lies, where the packer is looked for first;
    // skinFolder: the folder of its skin.
    TMainForm(TComponent* owner, std::string programFolder, std::string skinFolder);

    TPageControl* PageControl1;
    TTabSheet* TabSheet1;
    TTabSheet* TabSheet2;
    TTabSheet* TabSheet3;
    TTabSheet* TabSheet4;

    TLabel* Label1;
    TEdit* Edit1;
    TButton* Button1;
    TCheckBox* CheckBox2;
    TCheckBox* CheckBox3;
    TCheckBox* CheckBox1;
    TEdit* Edit2;
    TButton* Button2;
    TLabel* Label2;
    TLabel* Label5;
    TTrackBar* TrackBar1;
    TLabel* Label3;
    TLabel* Label4;
    TQorXPBitBtn* QorXPBitBtn1;
    TQorXPBitBtn* QorXPBitBtn2;

    TRadioGroup* RadioGroup2;
    TRadioGroup* RadioGroup1;
    TCheckBox* CheckBox4;
    TRadioGroup* RadioGroup3;

    TRadioGroup* RadioGroup4;
    TRadioGroup* RadioGroup5;
    TCheckBox* CheckBox5;
    TCheckBox* CheckBox6;
    TCheckBox* CheckBox7;
    TCheckBox* CheckBox8;

    TImage* Image1;
    TLabel* Label6;
    TLabel* Label7;
    TLabel* Label8;
    TLabel* Label9;
    TLabel* Label10;
    TLabel* Label11;
    TLabel* Label12;
    TShape* Shape1;
    TLabel* Label13;

    // One dialog for both browse buttons: it remembers the last name chosen.
    TFileDialogOptions OpenDialog1;

    // The options as the controls hold them now.
    TPackerOptions Options() const;

    void Button1Click(TObject* sender);
    void Button2Click(TObject* sender);
    void CheckBox1Click(TObject* sender);
    void TrackBar1Change(TObject* sender);
    void QorXPBitBtn1Click(TObject* sender);
    void QorXPBitBtn2Click(TObject* sender);
    void Label13MouseEnter(TObject* sender);
    void Label13MouseLeave(TObject* sender);
    void Label13Click(TObject* sender);

private:
    void CreatePackPage();
    void CreatePePage();
    void CreateMorePage();
    void CreateAboutPage();
    TTabSheet* AddPage(const std::string& caption);
    void Browse(TEdit* edit);
    // Starts the packer unless Refusal says why not.
    void RunPacker(const TPackerOptions& options, const std::string& parameters);
    // Why the packer must not start on these names now: a name missing or
    // unquotable, or a file that a packer still works on.
    std::optional<std::string> Refusal(const TPackerOptions& options);
    std::vector<std::string> PassedFiles(const TPackerOptions& options) const;

    std::string programFolder_;
    std::string skinFolder_;
    TPackerRuns runs_;
};

}  // namespace qor
