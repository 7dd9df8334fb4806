#pragma once
// What the main window calls. Each function shows its dialog modally over
// parent and returns when it has closed.

class QWidget;

namespace velto {

class CVeltoApp;

// The album manager. True when the albums (folder or name of any row, or
// their order) or the "Album" switch changed: the gallery's album frame
// "fra_1" must then be reloaded. Descriptions alone never count.
bool RunAlbumManager(CVeltoApp& app, QWidget* parent);

// The background music dialog. True when music.txt was rewritten or
// "Shuffle" or "Repeat" changed: the music frame "fra_0" must then be
// reloaded.
bool RunBackgroundMusic(CVeltoApp& app, QWidget* parent);

// The web share dialog. True when it closed with OK and wrote "WebShare";
// the status bar is refreshed afterwards whichever way it closed.
bool RunWebShare(CVeltoApp& app, QWidget* parent);

// The share links table.
void RunShareLinks(CVeltoApp& app, QWidget* parent);

// The about box.
void RunAbout(QWidget* parent);

}  // namespace velto
