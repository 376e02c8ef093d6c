/*
 * Shows Qt's modal dialogs and turns their answers into the values a Windows-style caller expects.
 * Paths change form on the way: a starting folder goes from Windows to host form before the dialog
 * opens, and the choice comes back through Chosen, which also turns a cancelled dialog into
 * nullopt. The open and save dialogs share QtFilterOf for their filters. Nothing is kept between
 * calls, and each call blocks until the user answers.
 */
#include "platform/ui/QtDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/win/Paths.h"

namespace qor {

namespace {

// The icon sits in bits 4 to 7 of the flags and the button set in bits 0 to 3, so each is masked
// out before comparing: 0x24 is a question icon with Yes and No.
QMessageBox::Icon IconOf(unsigned flags) {
    switch (flags & 0xf0) {
        case MB_ICONERROR: return QMessageBox::Critical;
        case MB_ICONQUESTION: return QMessageBox::Question;
        case MB_ICONWARNING: return QMessageBox::Warning;
        case MB_ICONINFORMATION: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

QString HostDir(const std::string& windowsDir) {
    // An empty folder stays empty, which leaves the starting place to Qt, instead of being
    // translated as a path.
    return windowsDir.empty() ? QString() : QString::fromStdString(ToHostPath(windowsDir));
}

std::optional<std::string> Chosen(const QString& hostPath) {
    if (hostPath.isEmpty()) return std::nullopt;
    return ToWindowsPath(hostPath.toStdString());
}

}  // namespace

std::string QtFilterOf(const std::string& filter) {
    // Pairs of description|pattern: Qt wants the descriptions only, which
    // carry their patterns in brackets; add them where missing.
    std::string result;
    std::size_t pos = 0;
    // Each round takes one pair: "Text|*.txt;*.log" becomes "Text (*.txt *.log)". A last
    // description with no bar after it gets an empty pattern.
    while (pos < filter.size()) {
        std::size_t bar = filter.find('|', pos);
        std::string description = filter.substr(pos, bar - pos);
        std::string pattern;
        pos = bar == std::string::npos ? filter.size() : bar + 1;
        if (bar != std::string::npos) {
            std::size_t next = filter.find('|', pos);
            pattern = filter.substr(pos, next - pos);
            pos = next == std::string::npos ? filter.size() : next + 1;
        }
        for (char& c : pattern)
            if (c == ';') c = ' ';
        if (!result.empty()) result += ";;";
        result += description.find('(') == std::string::npos ? description + " (" + pattern + ")" : description;
    }
    return result;
}

int TQtDialogs::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    QMessageBox box(IconOf(flags), QString::fromStdString(caption), QString::fromStdString(text));
    switch (flags & 0x0f) {
        case MB_YESNO:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
        case MB_OKCANCEL:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            return box.exec() == QMessageBox::Ok ? IDOK : IDCANCEL;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            box.exec();
            return IDOK;
    }
}

std::optional<std::string> TQtDialogs::BrowseForFolder(const std::string& title) {
    EnsurePrefix();
    return Chosen(QFileDialog::getExistingDirectory(QApplication::activeWindow(), QString::fromStdString(title),
                                                    QString::fromStdString(ToHostPath("C:\\"))));
}

std::optional<std::string> TQtDialogs::OpenFile(const TFileDialogOptions& options) {
    return Chosen(QFileDialog::getOpenFileName(QApplication::activeWindow(), QString::fromStdString(options.Title),
                                               HostDir(options.InitialDir),
                                               QString::fromStdString(QtFilterOf(options.Filter))));
}

std::optional<std::string> TQtDialogs::SaveFile(const TFileDialogOptions& options) {
    QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString::fromStdString(options.Title),
                                                HostDir(options.InitialDir),
                                                QString::fromStdString(QtFilterOf(options.Filter)));
    // DefaultExt is given without its dot and goes only to a name that has no suffix: with "bmp",
    // "map" becomes "map.bmp" and "map.txt" stays. The test for an empty path keeps a cancelled
    // dialog from returning ".bmp" as a choice.
    if (!path.isEmpty() && !options.DefaultExt.empty() && QFileInfo(path).suffix().isEmpty())
        path += "." + QString::fromStdString(options.DefaultExt);
    return Chosen(path);
}

std::optional<TColor> TQtDialogs::ChooseColor(TColor initial) {
    const QColor chosen = QColorDialog::getColor(QColor(QRgb(ColorToPixel(initial))), QApplication::activeWindow());
    // Qt reports a cancelled dialog as an invalid colour.
    if (!chosen.isValid()) return std::nullopt;
    return RGB(chosen.red(), chosen.green(), chosen.blue());
}

}  // namespace qor
