// A search held inside the catalogue holds up no page that does not
// search: while the tag search waits in the middle of reading the file, a
// folder page whose album list must be loaded again from the catalogue and
// a tag page both answer, over loopback from this computer.
//
// The search is held by a file system of SQLite's (a VFS) that wraps the
// system's own and stops the first read of a catalogue opened read-only,
// the way the search reads, until the test lets it go.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <string>

#include "catalogue/Catalog.h"
#include "gallery/Site.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/support/GalleryServer.h"

namespace velto::test {
namespace {

// Generous: the search reaches the gate within milliseconds.
constexpr auto kHeldWithin = std::chrono::seconds(60);

class CReadGate {
 public:
  void Arm() {
    std::lock_guard lock(m_mutex);
    m_bArmed = true;
  }
  bool WaitHeld() {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kHeldWithin, [&] { return m_bHeld; });
  }
  void Release() {
    std::lock_guard lock(m_mutex);
    m_bArmed = false;
    m_changed.notify_all();
  }
  // On a read of a gated file: waits while armed.
  void Pass() {
    std::unique_lock lock(m_mutex);
    if (!m_bArmed) return;
    m_bHeld = true;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return !m_bArmed; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_bArmed = false;
  bool m_bHeld = false;
};

CReadGate g_gate;
sqlite3_vfs* g_pSystem = nullptr;
sqlite3_vfs g_gatedVfs;

// The system's file, placed right behind the wrapper.
struct GatedFile {
  sqlite3_file base;
  bool gated;
  sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
GatedFile* AsGated(sqlite3_file* file) { return reinterpret_cast<GatedFile*>(file); }

int GatedRead(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
  if (AsGated(file)->gated) g_gate.Pass();
  sqlite3_file* real = AsGated(file)->Real();
  return real->pMethods->xRead(real, out, amount, offset);
}

sqlite3_io_methods MakeMethods() {
  sqlite3_io_methods m{};
  // Version 2: no memory-mapped pages, so every page is read through xRead.
  m.iVersion = 2;
  m.xClose = [](sqlite3_file* f) {
    sqlite3_file* real = AsGated(f)->Real();
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
  };
  m.xRead = GatedRead;
  m.xWrite = [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = AsGated(f)->Real();
    return real->pMethods->xWrite(real, data, amount, offset);
  };
  m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
    sqlite3_file* real = AsGated(f)->Real();
    return real->pMethods->xTruncate(real, size);
  };
  m.xSync = [](sqlite3_file* f, int flags) {
    sqlite3_file* real = AsGated(f)->Real();
    return real->pMethods->xSync(real, flags);
  };
  m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
    sqlite3_file* real = AsGated(f)->Real();
    return real->pMethods->xFileSize(real, size);
  };
  m.xLock = [](sqlite3_file* f, int level) {
    sqlite3_file* real = AsGated(f)->Real();
    return real->pMethods->xLock(real, level);
  };
  m.xUnlock = [](sqlite3_file* f, int level) {
    sqlite3_file* real = AsGated(f)->Real();
    return real->pMethods->xUnlock(real, level);
  };
  m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
    sqlite3_file* real = AsGated(f)->Real();
    return real->pMethods->xCheckReservedLock(real, out);
  };
  m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
    sqlite3_file* real = AsGated(f)->Real();
    return real->pMethods->xFileControl(real, op, arg);
  };
  m.xSectorSize = [](sqlite3_file* f) {
    sqlite3_file* real = AsGated(f)->Real();
    return real->pMethods->xSectorSize(real);
  };
  m.xDeviceCharacteristics = [](sqlite3_file* f) {
    sqlite3_file* real = AsGated(f)->Real();
    return real->pMethods->xDeviceCharacteristics(real);
  };
  m.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    sqlite3_file* real = AsGated(f)->Real();
    return real->pMethods->xShmMap(real, page, size, extend, out);
  };
  m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
    sqlite3_file* real = AsGated(f)->Real();
    return real->pMethods->xShmLock(real, offset, n, flags);
  };
  m.xShmBarrier = [](sqlite3_file* f) {
    sqlite3_file* real = AsGated(f)->Real();
    real->pMethods->xShmBarrier(real);
  };
  m.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
    sqlite3_file* real = AsGated(f)->Real();
    return real->pMethods->xShmUnmap(real, deleteFlag);
  };
  return m;
}
const sqlite3_io_methods g_methods = MakeMethods();

int GatedOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  GatedFile* gated = AsGated(file);
  std::memset(gated, 0, sizeof *gated);
  const int result = g_pSystem->xOpen(g_pSystem, name, gated->Real(), flags, outFlags);
  if (result != SQLITE_OK) return result;
  gated->base.pMethods = &g_methods;
  gated->gated = (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READONLY);
  return SQLITE_OK;
}

// Once, before any connection of this process opens.
void InstallGatedVfs() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    g_pSystem = sqlite3_vfs_find(nullptr);
    g_gatedVfs = *g_pSystem;
    g_gatedVfs.iVersion = 1;
    g_gatedVfs.zName = "velto-gated";
    g_gatedVfs.szOsFile = static_cast<int>(sizeof(GatedFile)) + g_pSystem->szOsFile;
    g_gatedVfs.xOpen = GatedOpen;
    g_gatedVfs.pAppData = g_pSystem->pAppData;
    sqlite3_vfs_register(&g_gatedVfs, 1);
  });
}

void AddAlbum(const std::string& database, const std::string& alias, const std::string& folder) {
  Sql(database, "INSERT INTO t_folder (f_id, f_alias, f_directory, f_descript) VALUES ('" + alias + "', '" + alias +
                    "', '" + folder + "', '')");
}

TEST(SearchBesidePages, ASearchHeldInTheCatalogueHoldsUpNoOtherPage) {
  InstallGatedVfs();
  GalleryServer gallery;
  const std::string database = gallery.Home().Path("velto.mdb");
  MakeEmptyCatalogue(database);
  gallery.Home().WriteFile("albums/trip/beach.jpg", "x");
  gallery.Home().WriteFile("albums/later/harbour.jpg", "x");
  AddAlbum(database, "trip", gallery.Home().Path("albums/trip"));
  std::string error;
  // The album list follows the catalogue, as the application's does.
  ASSERT_EQ(gallery.Site().albums.Refresh(gallery.Site().catalog, error), kCatalogOk) << error;
  ASSERT_EQ(gallery.Site().catalog.SetTag("C", "M", "00001_2", "beach walk", error), kCatalogOk) << error;
  ASSERT_TRUE(gallery.Start());

  g_gate.Arm();
  auto search = std::async(std::launch::async, [&] {
    return gallery.Exchange("GET /view/search?q=walk HTTP/1.1\r\nHost: localhost\r\n\r\n");
  });
  ASSERT_TRUE(g_gate.WaitHeld()) << "the search never read the catalogue through a connection of its own";

  // A change to the catalogue: the next request loads the album list anew.
  AddAlbum(database, "later", gallery.Home().Path("albums/later"));
  std::optional<HttpResponse> folder = gallery.Exchange("GET /later/?action=lt HTTP/1.1\r\nHost: localhost\r\n\r\n");
  std::optional<HttpResponse> tag = gallery.Exchange("GET /trip/beach.jpg?action=tag HTTP/1.1\r\nHost: localhost\r\n\r\n");
  const bool searchWaited = search.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
  g_gate.Release();

  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->status, 200);
  EXPECT_NE(folder->body.find("harbour.jpg"), std::string::npos) << "the new album's folder is listed";
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->status, 200);
  EXPECT_TRUE(searchWaited) << "both pages answered while the search was held";
  std::optional<HttpResponse> found = search.get();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->status, 200);
  EXPECT_EQ(found->body.find("could not be searched"), std::string::npos) << found->body;
}

}  // namespace
}  // namespace velto::test
