#pragma once

// Installs Qt's own Turkish texts (the qtbase_tr translation Debian ships in
// qt6-translations-l10n) on the application, whatever the system's language:
// the program speaks Turkish, and so do its message-box buttons ("Evet",
// "Hayır", "Tamam", "İptal"), file dialogs and the print dialog. Installing
// twice installs once. False when the translation is not found; the program
// then goes on with Qt's English texts.
bool InstallQtTurkish();
