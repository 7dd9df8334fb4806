#pragma once
// The program's settings, typed, over the settings file: every key with its
// default and the rule that reads it, written once (Settings.cpp). The
// server, the window and the dialogs all read through here, so a switch
// means the same wherever it is shown.
//
//   CSettings settings(config);
//   if (settings.WebShare()) ...;     // other machines are let in
//   settings.SetShuffle(true);

#include <cstdint>
#include <string>

#include "platform/ConfigFile.h"

namespace velto {

// What writing a switch did: whether the file took it, and whether the
// stored number differs from the one before (a hand-written 2 replaced by 0
// is a change, though both read as off).
struct SettingWrite {
  bool written = false;
  bool changed = false;
};

class CSettings {
 public:
  explicit CSettings(CConfigFile& file) : m_file(file) {}

  // "WebShare": other machines are let in whenever the stored value is not
  // 0, so every reader counts any such value as shared.
  bool WebShare() const;
  SettingWrite SetWebShare(bool shared);
  // "Album": folder pages list only image and video files.
  bool AlbumsOnly() const;
  SettingWrite SetAlbumsOnly(bool on);
  // "Shuffle" and "Repeat" of the background music; repeat is on by default.
  bool Shuffle() const;
  SettingWrite SetShuffle(bool on);
  bool Repeat() const;
  SettingWrite SetRepeat(bool on);
  // "Window": the main window opens maximized.
  bool WindowMaximized() const;
  SettingWrite SetWindowMaximized(bool on);
  // "UpdateUrl": the address "Check for Updates..." opens; empty when none.
  std::string UpdateUrl() const;
  // "MapUrl": the address a photo's GPS position opens, with {lat} and
  // {lon} standing for its degrees; empty (the default) when none.
  std::string MapUrl() const;
  bool SetMapUrl(const std::string& url);
  // "MapTiles": the tile address the view's map draws on, such as
  // "https://tile.example/{z}/{x}/{y}.png" ({s} may lead its host); empty
  // (the default), or anything but http or https to a plain host, draws on
  // the land outlines shipped with the program, and no request leaves.
  std::string MapTiles() const;
  bool SetMapTiles(const std::string& url);
  // "RemoteGps": other machines see a photo's GPS position too; off by
  // default, as a photo's position tells where its owner was.
  bool RemoteSeesPosition() const;
  SettingWrite SetRemoteSeesPosition(bool on);
  // "GuestPasswordHash": the Argon2id hash of the guest password that other
  // machines must give while sharing; empty (the default) when none is
  // asked. Never the password itself.
  std::string GuestPasswordHash() const;
  bool SetGuestPasswordHash(const std::string& hash);
  // "GuestSessionDays": how long a guest stays signed in, 1 to 365 days;
  // 30 when missing or outside that range.
  int GuestSessionDays() const;
  // "ServerPort": the port the server last listened on, so a command can
  // name the share address; 0 when it never listened.
  int ServerPort() const;
  bool SetServerPort(int port);
  // "ThumbnailCacheLimitMB": the most the thumbnail folder may hold, in
  // MiB; 0 (the default) for no cap. Past it the least recently used
  // thumbnails go and no more are made ahead of time.
  std::uint64_t ThumbnailCacheLimitBytes() const;
  bool SetThumbnailCacheLimitMB(std::uint32_t megabytes);

  // "UploadFileLimitMB" and "UploadLinkLimitMB": the largest photo or
  // video a share link's guest may add, and the most all of one link's
  // guests may add together, in MiB; 200 and 5120 when missing or 0. A
  // video from a phone is rarely past 200 MB; 5 GB is a holiday's worth.
  std::int64_t UploadFileLimitBytes() const;
  std::int64_t UploadLinkLimitBytes() const;
  bool SetUploadLimitsMB(std::uint32_t fileMegabytes, std::uint32_t linkMegabytes);

  CConfigFile& File() const { return m_file; }

 private:
  CConfigFile& m_file;
};

}  // namespace velto
