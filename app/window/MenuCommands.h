#pragma once
// The main menu's commands: their ids, texts and the prompts the status bar
// shows while one is highlighted.

namespace velto {

enum MenuCommand : int {
  kCmdExit = 57665,
  kCmdAlbumManager = 32782,
  kCmdBackgroundMusic = 32778,
  kCmdWebShare = 32781,
  kCmdShareLinks = 32784,
  kCmdNewWindow = 32780,
  kCmdHelpContents = 32773,
  kCmdCheckForUpdates = 32783,
  kCmdAbout = 32771,
};

struct MenuItem {
  const char* menu;  // the top-level menu it belongs to
  MenuCommand command;
  const char* text;    // "&" marks the mnemonic, "\t" starts the shortcut's text
  const char* prompt;  // shown in the message pane
  bool separatorBefore;
};

inline constexpr MenuItem kMainMenu[] = {
    {"&File", kCmdExit, "E&xit", "Quit the application", false},
    {"&Settings", kCmdAlbumManager, "&Digital Photo Album", "Add, modify, delete photo album", false},
    {"&Settings", kCmdBackgroundMusic, "&Background Music", "Add or delete background music", true},
    {"S&hare", kCmdWebShare, "&Web Share", "Share digital photos via on Web", false},
    {"S&hare", kCmdShareLinks, "Share &Links...", "Make, copy and revoke links that open one album to one person",
     false},
    {"&Window", kCmdNewWindow, "&New Window", "Opens Internet Explorer for the document", false},
    {"&Help", kCmdHelpContents, "&Contents\tF1", "Displays the table to the online documentation", false},
    {"&Help", kCmdCheckForUpdates, "&Check for Updates...", "Check for the latest version", false},
    {"&Help", kCmdAbout, "&About velto...", "Display program information, version number and copyright", true},
};

}  // namespace velto
