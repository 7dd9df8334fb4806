/*
 * Gathers wording used by more than one dialog's logic, so that a message reads the same wherever
 * it appears. The arrays are inline constexpr, so every source file that includes them shares one
 * object.
 */
#pragma once
// The fixed texts of the dialogs that their logic shows or compares.

namespace velto {

inline constexpr const char kFolderLabel[] = "Folder:";
inline constexpr const char kAlbumNameLabel[] = "Album Name:";
inline constexpr const char kDescriptionLabel[] = "Description:";

// The %s takes one string, the name of what is missing.
inline constexpr const char kSpecifyValidText[] = "Please specify a valid %s.";
// Takes a string and then a number, in that order; in printf terms %d needs an int, so a
// std::size_t has to be converted first.
inline constexpr const char kMaxLengthText[] = "%s max length limited is %d .";
inline constexpr const char kCanNotIncludeText[] = "%s can not include: \\ / : * ? < > \" ' | # , ; &";
inline constexpr const char kViewNameTakenText[] =
    "The album name \"view\" is taken by the gallery for phones (/view/). Please choose another name.";
inline constexpr const char kEmptyPasswordText[] = "Please specify a valid password.";
inline constexpr const char kRequirePasswordText[] = "Require a password";
inline constexpr const char kChangePasswordText[] = "Change";
inline constexpr const char kRemoteSeesPositionText[] = "Show other machines where photos were taken";
inline constexpr const char kMapAddressLabel[] = "Map address ({lat} and {lon} stand for the position):";
inline constexpr const char kMapAddressText[] =
    "Please specify a map address that starts with http:// or https://, or leave it empty.";
// Asked by both the album manager and the music list before they delete.
inline constexpr const char kRemoveSelectedText[] = "Are you sure you want to remove the selected item?";

}  // namespace velto
