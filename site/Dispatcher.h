#pragma once
// The answer to each complete request: the local/remote rule, then the
// gallery's pages, then the file the path names.

#include <optional>
#include <string>

#include "gallery/PageRequest.h"
#include "gallery/PathKind.h"
#include "gallery/Site.h"
#include "http/RequestHandler.h"
#include "site/MimeRegistry.h"
#include "site/PathMapping.h"

namespace velto {

class CDispatcher : public CRequestHandler {
 public:
  // mimeTypes: the registry of file types its static files' types come
  // from first, read at the first such file.
  explicit CDispatcher(const CSite& site, std::string mimeTypes = kSystemMimeTypes);

  CAnswer Dispatch(const CRequest& request, const CPeer& peer) override;
  // Refusals, static files and the pages made from memory; the rest (the
  // router's rows that may block, and every post) are left to a worker.
  std::optional<CAnswer> DispatchOnLoop(const CRequest& request, const CPeer& peer) override;

  // A client that the sharing rule or the Host rule refuses is answered
  // from its head; a guest's upload gets the sink its body goes to.
  CEarlyAnswer AnswerBeforeBody(const CRequest& request, const CPeer& peer) override;

  // The gallery's page around the error's title.
  CAnswer ErrorAnswer(int status) const override;

  // "127.0.0.1", "::1", the computer's own address or any address of one
  // of its interfaces, in any letter case.
  bool IsLocalClient(const std::string& clientAddress) const override;

  // The site's kept open files.
  COpenFileCache* OpenFiles() const override { return m_site.openFiles.get(); }

 private:
  // Nothing when the answer may block and mayBlock is not given.
  std::optional<CAnswer> Answer(const CRequest& request, const CPeer& peer, bool mayBlock);
  // Another machine, or anyone at all through a proxy on this one.
  bool IsRemote(const CRequest& request, const CPeer& peer) const;
  // True for a Host that does not name this computer, and for a remote
  // client while sharing is off; never for a picture that the Forbidden
  // page shows.
  bool IsRefused(const CRequest& request, const CPeer& peer) const;
  // Whether the page request may go on: a share link's way in, or what a
  // link's session covers, goes on where sharing is closed (closed) or a
  // guest would have to sign in; the grant's folder is kept in the request.
  // False for a request to refuse as Forbidden.
  bool LetLinkIn(CPageRequest& page, const CRequest& request, bool closed) const;
  // True when a page or action would show a folder or file of the home's
  // own (CHomeFiles) through an album that holds it or links to it.
  bool NamesOwnFolderOrPage(const CPageRequest& page) const;
  // What the gallery's pages see of the request: built once, here.
  CPageRequest PageRequestOf(const CRequest& request, bool remote, const CPeer& peer) const;
  // The same, with what its path names as the one look-up found it.
  CPageRequest PageRequestOf(const CRequest& request, bool remote, const CPeer& peer, CMappedPath& mapped) const;
  // hidePosition: the file goes out without its position (a guest's).
  // Always an answer; optional only so that it reaches the writer unmoved.
  std::optional<CAnswer> ServeFile(const CRequest& request, const CMappedPath& mapped, bool hidePosition) const;
  // The answer of the file or folder found; one return, so it is made where
  // the writer takes it.
  std::optional<CAnswer> ServeLocated(const CRequest& request, const CLocatedFile& located, bool hidePosition) const;

  const CSite& m_site;
  const CMimeRegistry m_mimeRegistry;
};

}  // namespace velto
