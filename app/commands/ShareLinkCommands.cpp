// "share link add FOLDER [--label L] [--expires 7d|DATE] [--password]
// [--may-add] [--no-download] | share link list | share link revoke ID|TOKEN".

#include <cstdio>
#include <ctime>

#include "app/commands/CommandHome.h"
#include "app/commands/Commands.h"
#include "app/commands/ShareStatus.h"
#include "app/dialogs/ShareLinkManager.h"

namespace velto {

namespace {

int AddLink(CShareLinkManager& manager, const std::vector<std::string>& words) {
  // The words are "share", "link", "add" and the folder, so options start at index 4.
  if (words.size() < 4) return CommandError(kCommandRefused, "share link add: name the folder to share");
  NewShareLink form;
  form.folder = words[3];
  bool askPassword = false;
  for (std::size_t at = 4; at < words.size(); ++at) {
    const std::string& option = words[at];
    const bool valued = option == "--label" || option == "--expires";
    // Tested before ++at below, which would otherwise read past the end when the option is the
    // last word.
    if (valued && at + 1 == words.size()) return CommandError(kCommandRefused, option + " needs a value");
    // ++at consumes the value, so the loop never sees it as an option. With "--label" at 4 and
    // "Mum" at 5 the label is "Mum" and the loop goes on at 6; even "--label --password" makes
    // "--password" the label.
    if (option == "--label") form.label = words[++at];
    else if (option == "--expires") form.expires = words[++at];
    else if (option == "--password") askPassword = true;
    else if (option == "--may-add") form.mayAdd = true;
    else if (option == "--no-download") form.mayDownload = false;
    else return CommandError(kCommandRefused, "share link add: unknown option " + option);
  }
  // Asked for only after all options were understood, so a mistyped option is refused before
  // anyone types a password.
  if (askPassword) {
    if (!ReadHiddenLine("Link password: ", form.password)) form.password.clear();
    // An empty password is refused here, so a link that was meant to have one is not made without
    // it.
    if (form.password.empty()) return CommandError(kCommandRefused, "Please give a password that is not empty.");
  }
  ShareLinkRow made;
  std::string message;
  const bool added = manager.Add(form, std::time(nullptr), made, message);
  // Overwritten before added is looked at, so the clear text is wiped after a refusal as well.
  form.password.assign(form.password.size(), '\0');
  if (!added) return CommandError(kCommandRefused, message);
  const std::string address = manager.Address(made);
  std::printf("Share link %lld for %s: %s\n", made.id, made.label.c_str(), address.c_str());
  std::fputs(ShareQrText(address).c_str(), stdout);
  return kCommandDone;
}

int ListLinks(CShareLinkManager& manager) {
  std::string message;
  const std::vector<ShareLinkRow> links = manager.List(message);
  // The message, not an empty list, marks a failure: a home without links also gives an empty
  // list, and that ends with 0 below.
  if (!message.empty()) return CommandError(kCommandFailed, message);
  // Taken once, so the expiry of every row is worked out against the same moment.
  const std::time_t now = std::time(nullptr);
  for (const ShareLinkRow& link : links) {
    // One line per link with nine fields separated by tabs. The fixed words stand in for empty or
    // false values, so the number of fields stays the same for every link.
    std::printf("%lld\t%s\t%s\texpires %s\t%s\t%s\t%s\tlast used %s\t%s\n", link.id, link.label.c_str(),
                manager.FolderText(link).c_str(), CShareLinkManager::ExpiryText(link, now).c_str(),
                link.passwordHash.empty() ? "no password" : "password", link.mayAdd ? "may add" : "view only",
                link.mayDownload ? "downloads" : "no downloads", CShareLinkManager::LastUsedText(link).c_str(),
                manager.Address(link).c_str());
  }
  if (links.empty()) std::printf("No share links.\n");
  return kCommandDone;
}

}  // namespace

int RunShareLinkCommand(const std::vector<std::string>& words, CommandHome& home, const std::string& address,
                        int port) {
  CShareLinkManager manager(home.catalog, address, port);
  const std::string verb = words.size() > 2 ? words[2] : "";
  // The number of words is left to AddLink, because options make it vary.
  if (verb == "add") return AddLink(manager, words);
  if (verb == "list" && words.size() == 3) return ListLinks(manager);
  if (verb == "revoke" && words.size() == 4) {
    std::string message;
    if (!manager.Revoke(words[3], message)) return CommandError(kCommandRefused, message);
    std::printf("Share link %s revoked.\n", words[3].c_str());
    return kCommandDone;
  }
  return CommandError(kCommandRefused, "share link: unknown or incomplete command; see --help");
}

}  // namespace velto
