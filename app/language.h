// The language of the window: Czech, whatever the system's locale, or English
// on request. Our own texts are written in Czech and go through Qt's
// translation system; Qt's own texts (standard buttons, file dialogs) come
// from Qt's catalogues. The program's fixed Czech texts (captions, "Hotovo",
// "Počet chyb ") are not translated.
#pragma once

#include <QString>
#include <QStringList>

#include "document/message.h"

class QSettings;

namespace mz {

enum class Language { Czech, English };

// The settings key that keeps the language ("cs" or "en").
inline constexpr const char* kLanguageKey = "language";

// The language from "--lang cs|en" (or "--lang=cs|en") among `arguments`,
// which is taken out of them, or else from the setting; Czech by default.
// Throws std::invalid_argument for a language other than cs or en.
Language ChooseLanguage(QStringList& arguments, const QSettings& settings);

// The code of a language: "cs" or "en".
QString LanguageCode(Language language);

// Replaces the translations the application uses by those of `language`:
// Qt's own catalogue and the program's catalogue compiled into it. Call it
// before the window is created; widgets made earlier keep their texts.
// Returns false when a catalogue could not be loaded (the texts then stay
// as written).
bool InstallLanguage(Language language);

// A message of the commands (an error, a note) in the window's language: each
// of its patterns looked up in the context "Message" of the catalogues, the
// first letter a capital.
QString Translated(const Message& message);

}  // namespace mz
