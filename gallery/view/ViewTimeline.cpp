// The timeline: every photo and video the request may see, newest first,
// in the grid of a folder's page, headed by month, with the years at its
// side. A page is a chunk either side of a cursor, a year's start, or a
// photo (where its viewer goes back to); the page's script loads the
// chunks on either side as they scroll into view, and the viewer opened
// from it asks for its names the same way.

#include <algorithm>
#include <ctime>

#include "gallery/HtmlEscape.h"
#include "gallery/PageTemplates.h"
#include "gallery/QueryNumber.h"
#include "gallery/view/TimelineView.h"
#include "gallery/view/ViewPages.h"
#include "gallery/view/ViewTiles.h"
#include "platform/TextRoutines.h"

namespace velto {

namespace {

std::string JsonString(std::string_view text) { return "\"" + EscapeScriptString(text) + "\""; }

std::string MonthKey(std::int64_t taken) {
  const std::time_t time = static_cast<std::time_t>(taken);
  std::tm fields{};
  if (!gmtime_r(&time, &fields)) return "";
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m", &fields);
  return text;
}

double Aspect(const TimelineItem& item) {
  return item.width > 0 && item.height > 0 ? static_cast<double>(item.width) / item.height : 0;
}

// What a page asks of the timeline: the key it starts from and on which side.
struct TimelineAsk {
  std::optional<TimelineKey> key;
  TimelineSide side = TimelineSide::kOlder;
  bool continues = false;  // a chunk beside files the page shows already
};

std::string QueryText(const CPageRequest& request, const char* name) {
  std::string value;
  CGalleryRouter::GetQueryParam(request.query, name, value);
  return value;
}

TimelineAsk AskOf(const CSite& site, const TimelineView& view, const CPageRequest& request) {
  TimelineAsk ask;
  if (std::string older = QueryText(request, "older="); !older.empty()) {
    ask.key = ParseTimelineCursor(older);
    ask.continues = true;
  } else if (std::string newer = QueryText(request, "newer="); !newer.empty()) {
    ask.key = ParseTimelineCursor(newer);
    ask.side = TimelineSide::kNewer;
    ask.continues = true;
  } else if (std::string year = QueryText(request, "year="); !year.empty()) {
    // Everything older than the next year's first second; the calendar's
    // own years only.
    ask.key = TimelineKey{StartOfYear(std::clamp(ParseDecimal(year), 1, 9998) + 1), "", ""};
  } else if (std::string start = QueryText(request, "start="); !start.empty()) {
    ask.key = TimelineKeyAt(site, view, DecodeFormValue(start, true));
    ask.side = TimelineSide::kFromKey;
  }
  return ask;
}

// Up to limit files on the asked side and whether more lie beyond them.
struct TimelineRun {
  std::vector<TimelineItem> items;
  bool more = false;
};

TimelineRun ReadRun(const CSite& site, const TimelineView& view, const TimelineAsk& ask, std::size_t limit) {
  TimelineRun run;
  site.media->Timeline(view.scope, ask.key, ask.side, static_cast<int>(limit + 1), run.items);
  if (run.items.size() > limit) {
    run.more = true;
    // Newer files come newest first: the one past the run is the first.
    if (ask.side == TimelineSide::kNewer)
      run.items.erase(run.items.begin());
    else
      run.items.pop_back();
  }
  return run;
}

// The files as the viewer's sequence holds them, after those it has.
void Append(const TimelineView& view, const std::vector<TimelineItem>& items, TimelineAround& around) {
  for (const TimelineItem& item : items) {
    const std::string address = TimelineAddress(view, item.key);
    if (address.empty()) continue;
    if (item.kind == MediaKind::Video) around.videos.push_back(around.addresses.size());
    around.addresses.push_back(address);
    around.months.push_back(TimelineMonth(item.key.taken));
  }
}

bool AnyNewer(const CSite& site, const TimelineView& view, const TimelineKey& key) {
  std::vector<TimelineItem> newer;
  return site.media->Timeline(view.scope, key, TimelineSide::kNewer, 1, newer) == kCatalogOk;
}

}  // namespace

CPageAnswer CViewPages::TimelinePage(const CPageRequest& request) {
  if (QueryText(request, "get=") == "names") return TimelineNames(request);
  const std::optional<TimelineView> view = TimelineViewOf(m_site, request);
  const bool part = QueryText(request, "part=") == "1";
  const TimelineAsk ask = view ? AskOf(m_site, *view, request) : TimelineAsk{};
  TimelineRun run;
  if (view) run = ReadRun(m_site, *view, ask, kViewChunk);
  const bool newer = ask.side == TimelineSide::kNewer;
  // A chunk the script adds below the page's files continues its month;
  // one above it starts with its own, which the script joins.
  const bool below = part && ask.continues && !newer;
  std::string month = below ? MonthKey(ask.key->taken) : "";

  std::string tiles;
  // A page, or a chunk the script puts in its place, that starts down the
  // timeline links up to the newer files; without script, each way.
  if (!run.items.empty() &&
      (newer ? run.more : (!part || !ask.continues) && ask.key && AnyNewer(m_site, *view, run.items.front().key)))
    tiles += FillPage<kViewNewerTemplate>(EscapeHtml(TimelineCursor(run.items.front().key)));
  for (const TimelineItem& item : run.items) {
    const std::string address = TimelineAddress(*view, item.key);
    if (address.empty()) continue;
    if (std::string now = MonthKey(item.key.taken); now != month) {
      month = now;
      tiles += FillPage<kViewMonthTemplate>(month, std::to_string(TimelineYear(item.key.taken)),
                                            EscapeHtml(TimelineMonth(item.key.taken)));
    }
    const std::string name = address.substr(address.rfind('/') + 1);
    const std::string tag = TagOf(TimelineLocalPath(*view, item.key), address);
    tiles += item.kind == MediaKind::Video
                 ? VideoTile(address, name, tag, item.durationMs, "?in=timeline", Aspect(item))
                 : PhotoTile(address, name, tag, "?in=timeline", Aspect(item));
  }
  if (!run.items.empty() && (newer ? !part : run.more))
    tiles += FillPage<kViewOlderTemplate>(EscapeHtml(TimelineCursor(run.items.back().key)));
  if (part) return CPageAnswer::Html(tiles);

  std::vector<int> years;
  if (view) m_site.media->TimelineYears(view->scope, years);
  std::string scrubber;
  for (int year : years) {
    const std::string text = std::to_string(year);
    scrubber += FillPage<kViewTimelineYearTemplate>(text, text, text);
  }
  std::string page = PageStart(request, "Timeline", "timeline", "/");
  page += FillPage<kViewTimelineMainTemplate>(
      LoadPageTemplate(kViewSizeControlTemplate) + LoadPageTemplate(kViewNamesControlTemplate), scrubber, tiles,
      run.items.empty() ? FillPage<kViewEmptyLineTemplate>("No photos or videos yet.") : "");
  return CPageAnswer::Html(page + PageEnd());
}

std::optional<TimelineAround> TimelineAroundPhoto(const CSite& site, const CPageRequest& request, std::size_t each) {
  const std::optional<TimelineView> view = TimelineViewOf(site, request);
  if (!view) return std::nullopt;
  const std::optional<TimelineKey> key = TimelineKeyAt(site, *view, request.path);
  if (!key) return std::nullopt;
  const TimelineRun before = ReadRun(site, *view, {key, TimelineSide::kNewer}, each);
  // The photo itself and the files after it.
  const TimelineRun after = ReadRun(site, *view, {key, TimelineSide::kFromKey}, each + 1);
  TimelineAround around;
  Append(*view, before.items, around);
  around.index = around.addresses.size();
  Append(*view, after.items, around);
  if (around.index >= around.addresses.size()) return std::nullopt;
  if (before.more && !before.items.empty()) around.newer = TimelineCursor(before.items.front().key);
  if (after.more && !after.items.empty()) around.older = TimelineCursor(after.items.back().key);
  return around;
}

std::string TimelineNamesJson(const TimelineAround& around) {
  std::string names, videos, months;
  for (std::size_t i = 0; i < around.addresses.size(); ++i) {
    names += (i ? "," : "") + JsonString(EncodeUrlPath(around.addresses[i].substr(1)));
    months += (i ? "," : "") + JsonString(around.months[i]);
  }
  for (std::size_t i : around.videos) videos += (videos.empty() ? "" : ",") + std::to_string(i);
  auto cursor = [](const std::string& text) { return text.empty() ? std::string("null") : JsonString(text); };
  return "\"names\":[" + names + "],\"videos\":[" + videos + "],\"months\":[" + months +
         "],\"newer\":" + cursor(around.newer) + ",\"older\":" + cursor(around.older);
}

CPageAnswer CViewPages::TimelineNames(const CPageRequest& request) {
  // The viewer's names past either end of those it holds.
  TimelineAround around;
  if (const std::optional<TimelineView> view = TimelineViewOf(m_site, request)) {
    const TimelineAsk ask = AskOf(m_site, *view, request);
    if (ask.key) {
      const TimelineRun run = ReadRun(m_site, *view, ask, kTimelineNames);
      Append(*view, run.items, around);
      if (run.more && !run.items.empty()) {
        if (ask.side == TimelineSide::kNewer)
          around.newer = TimelineCursor(run.items.front().key);
        else
          around.older = TimelineCursor(run.items.back().key);
      }
    }
  }
  CPageAnswer answer = CPageAnswer::Html("{" + TimelineNamesJson(around) + "}");
  answer.contentType = "application/json";
  return answer;
}

}  // namespace velto
