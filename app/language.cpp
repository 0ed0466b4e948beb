/*
 * Settles which of two languages the window speaks and switches Qt's translation system to it.
 * ChooseLanguage takes the choice from the command line or the settings, InstallLanguage loads the
 * catalogues for it into the running application, and Translated then renders messages through
 * them. The QCoreApplication object must exist before InstallLanguage runs, because the
 * translators become its children and a later call finds them there by name.
 */
#include "app/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>
#include <optional>
#include <stdexcept>
#include <utility>

namespace mz {

namespace {

// The translators this module installed are children of the application
// with this name, so that a second call replaces them.
const QString kTranslatorName = QStringLiteral("mezorinTranslator");

Language FromCode(const QString& code) {
    if (code == QLatin1String("cs")) return Language::Czech;
    if (code == QLatin1String("en")) return Language::English;
    throw std::invalid_argument("unknown language '" + code.toStdString() + "' (use cs or en)");
}

}  // namespace

QString LanguageCode(Language language) {
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("cs");
}

// A wrong code on the command line throws from FromCode, while a stored value that is neither code
// simply falls through to Czech. When the option is given more than once, the last one wins.
Language ChooseLanguage(QStringList& arguments, const QSettings& settings) {
    std::optional<Language> chosen;
    for (qsizetype i = 1; i < arguments.size();) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--lang")) {
            if (i + 1 >= arguments.size()) throw std::invalid_argument("--lang needs a language (cs or en)");
            chosen = FromCode(arguments.at(i + 1));
            // Removal moves the next argument into position i, so i stays where it is: with
            // "--lang en a.bis" at 1 to 3, a.bis is at 1 for the next pass.
            arguments.remove(i, 2);
        } else if (argument.startsWith(QLatin1String("--lang="))) {
            chosen = FromCode(argument.mid(7));
            arguments.remove(i);
        } else {
            ++i;
        }
    }
    if (chosen) return *chosen;
    const QString stored = settings.value(QLatin1String(kLanguageKey)).toString();
    if (stored == QLatin1String("en")) return Language::English;
    return Language::Czech;
}

bool InstallLanguage(Language language) {
    QCoreApplication* app = QCoreApplication::instance();
    for (QTranslator* old : app->findChildren<QTranslator*>(kTranslatorName, Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    const QString code = LanguageCode(language);
    QLocale::setDefault(QLocale(language == Language::English ? QLocale::English : QLocale::Czech,
                                language == Language::English ? QLocale::UnitedStates : QLocale::CzechRepublic));
    bool complete = true;
    // Qt's own texts, then ours: the last one installed is asked first.
    const std::pair<QString, QString> catalogues[] = {
        {QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)},
        {QStringLiteral("mezorin_") + code, QStringLiteral(":/i18n")}};
    for (const auto& [name, folder] : catalogues) {
        auto* translator = new QTranslator(app);
        translator->setObjectName(kTranslatorName);
        // The two catalogues load independently: if one fails, the other is still installed and
        // the result is false.
        if (translator->load(name, folder)) {
            QCoreApplication::installTranslator(translator);
        } else {
            complete = false;
            delete translator;
        }
    }
    return complete;
}

QString Translated(const Message& message) {
    QString text = QString::fromStdString(message.text([](const std::string& pattern) {
        return QCoreApplication::translate("Message", pattern.c_str()).toStdString();
    }));
    // The command line prints its messages after the program's name; in a box
    // each one is a sentence of its own.
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

}  // namespace mz
