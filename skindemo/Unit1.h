#pragma once
// The demo's main window: the tree view coupled to a skinned scrollbar, a
// check box that switches the tree's check boxes, an alpha picture, and a
// menu command that loads a tree file and says what the load left out.

#include <string>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

namespace qor {

class TLabel;
class TMainMenu;
class TMenuItem;
class TPanel;
class TQorAlphaImage;
class TQorCustomCheck;
class TQorCustomScrollbar;
class TQorCustomTreeView;
class TmTreeItem;

class TForm1 : public TForm {
public:
    // skinFolder: where the skin's pictures are.
    TForm1(TComponent* owner, const std::string& skinFolder);

    TPanel* Panel1;
    TQorCustomTreeView* TV;
    TQorCustomScrollbar* CSB;
    TQorAlphaImage* QorAlphaImage1;
    TLabel* Label1;
    TQorCustomCheck* QorCustomCheck1;
    TMainMenu* MainMenu1;
    TMenuItem* N1;
    TFileDialogOptions OpenDialog1;

    void FormShow(TObject* sender);
    void TVClickItem(TObject* sender, TmTreeItem* item);
    void TVChangeScrollMax(TObject* sender);
    void CSBChangePos(TObject* sender);
    void N1Click(TObject* sender);
    void QorCustomCheck1Change(TObject* sender);
};

}  // namespace qor
