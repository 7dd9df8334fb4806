#pragma once
// The pictures of the window, drawn in code so that no image file has to
// ship with the program: the share pane's two 24 by 18 pictures and the
// program icon at any size.

#include <QImage>

namespace velto {

inline constexpr unsigned kNotSharedPicture = 138;
inline constexpr unsigned kSharedPicture = 139;

// The picture with that id, in the 16 colours of the classic palette on a
// white background (white is drawn transparent); a null image for any
// other id.
QImage SharePicture(unsigned id);

// The program icon: an album page with a photo, size by size pixels.
QImage ProgramIcon(int size);

}  // namespace velto
