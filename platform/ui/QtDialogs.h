#pragma once
// The dialog service for people: Qt's message boxes and file, folder and
// colour dialogs.

#include "platform/ui/Dialogs.h"

namespace qor {

class TQtDialogs : public TDialogService {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    std::optional<std::string> BrowseForFolder(const std::string& title) override;
    std::optional<std::string> OpenFile(const TFileDialogOptions& options) override;
    std::optional<std::string> SaveFile(const TFileDialogOptions& options) override;
    std::optional<TColor> ChooseColor(TColor initial) override;
};

// "Bitmaps (*.bmp)|*.bmp|All (*.*)|*.*" -> "Bitmaps (*.bmp);;All (*.*)"
std::string QtFilterOf(const std::string& filter);

}  // namespace qor
