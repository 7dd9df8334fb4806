#pragma once
// The pictures of the dialogs, drawn by the program, found by number.

#include <QIcon>

namespace velto {

enum PictureId : int {
  kProgramPicture = 128,  // 32 by 32
  kAddPicture = 161,      // button pictures, 58 by 16
  kDeletePicture = 162,
  kEditPicture = 163,
  kUpPicture = 297,
  kDownPicture = 298,
  kAlbumRowPicture = 169,  // list row icons, 16 by 16
  kMusicRowPicture = 299,
};

// A null icon for a number that names no picture.
QIcon Picture(int id);

}  // namespace velto
