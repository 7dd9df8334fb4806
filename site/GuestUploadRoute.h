#pragma once
// A share link's guest adds a photo or video: "POST /view/FOLDER/?action=add
// &name=NAME" with the file's bytes as the body, to the folder the link
// opens. Everything is judged from the head, before a byte of the body is
// read (the link, "may add photos", where the post comes from, the name,
// the caps); the body then streams to disk (gallery/GuestUpload.h), and
// once it is whole the file takes its name. Answers are short texts for the
// page's script: 201 with the stored name, or 403, 413, 415, 500.

#include <memory>
#include <variant>

#include "gallery/PageAnswer.h"
#include "gallery/PageRequest.h"
#include "gallery/Site.h"
#include "http/Request.h"

namespace velto {

// Whether the head asks to add a file.
bool AsksToAddFile(const CRequest& request);

// Before the body: the refusal, or the sink its body goes to.
std::variant<CPageAnswer, std::unique_ptr<CBodySink>> PrepareUpload(const CSite& site, const CRequest& request,
                                                                    const CPageRequest& page);

// Whether the request's body went to an upload's sink.
bool IsStreamedUpload(const CRequest& request);

// After the body: the file put in place, or the reason it is not. The
// sink's temporary is gone by then either way.
CPageAnswer FinishUpload(const CSite& site, const CRequest& request, const CPageRequest& page);

}  // namespace velto
