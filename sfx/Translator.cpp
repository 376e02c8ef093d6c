#include "sfx/Translator.h"

#include <QString>
#include <QTranslator>

#include <memory>

namespace qor {

bool UseLanguage(TLanguage language, const std::string& qmFile) {
    SetWizardLanguage(language);
    SetTextTranslator(nullptr);
    if (language != TLanguage::English) return true;
    auto translator = std::make_shared<QTranslator>();
    if (!translator->load(QString::fromStdString(qmFile))) return false;
    SetTextTranslator([translator](const char* context, const char* text) {
        return translator->translate(context, text).toStdString();
    });
    return true;
}

}  // namespace qor
