/*
 * Reads and writes the history: one folder per run, each with a text list naming the copies kept
 * there and the states of the league's reports. The kept_list_ functions write that list line by
 * line, and read_list() takes the same lines back. list_generations() finds the run folders and
 * sorts them oldest first; the functions that look for the newest run rely on that order.
 * settle_killed_run() brings the newest run to an end when its list is unsealed: it removes the
 * folder or appends the seal. The disk is reached through the LeagueFiles passed in, and no state
 * is held between calls.
 */
#include "history/history.h"

#include <algorithm>
#include <ctime>
#include <initializer_list>
#include <utility>

#include "files/path.h"
#include "messages/messages.h"
#include "textfile/ascii.h"
#include "textfile/text_file.h"

namespace league {

namespace {

// Compared with a whole line of the list. What stands above it is prose that read_list() skips, so
// the prose may change but this line may not.
constexpr std::string_view kListMark = "#previous-reports 1";

// Always 16 small hexadecimal digits, filled from the right: 0xAB gives "00000000000000ab".
// parse_number() refuses capitals, so the digits must stay small.
std::string hex(std::uint64_t value) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int digit = 15; digit >= 0; --digit) {
    text[static_cast<std::size_t>(digit)] = kDigits[value & 0xF];
    value >>= 4;
  }
  return text;
}

// "-" for a report that is not there, else the size in decimal and the hash: 120 bytes with hash
// 0xAB give "120:00000000000000ab". It holds no space, so next_word() takes it as one word.
std::string state_text(const ReportState& state) {
  if (!state.exists) return "-";
  return std::to_string(state.size) + ":" + hex(state.hash);
}

// A number of at most 19 decimal (or 16 hexadecimal) digits, so that it
// never overflows.
bool parse_number(std::string_view text, int base, std::uint64_t& value) {
  // The largest number of 19 digits, 9999999999999999999, is below 2^64, and 16 hexadecimal digits
  // fill 64 bits exactly. A decimal number of 20 digits is refused even where it would fit.
  const std::size_t most = base == 16 ? 16 : 19;
  if (text.empty() || text.size() > most) return false;
  value = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) return false;
    value = value * static_cast<std::uint64_t>(base) +
            static_cast<std::uint64_t>(digit);
  }
  return true;
}

// Takes back what state_text() wrote. When it returns false, `state` may be half filled, so
// callers must drop it.
bool parse_state(std::string_view text, ReportState& state) {
  state = {};
  if (text == "-") return true;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  state.exists = true;
  return parse_number(text.substr(0, colon), 10, state.size) &&
         parse_number(text.substr(colon + 1), 16, state.hash);
}

// The next word of `line` after `at`, which it moves past.
std::string_view next_word(std::string_view line, std::size_t& at) {
  while (at < line.size() && line[at] == ' ') ++at;
  const std::size_t start = at;
  while (at < line.size() && line[at] != ' ') ++at;
  // Empty when the line has no more words. The callers count on that: parse_number() and
  // parse_state() both refuse an empty word, so a line with a word too few is damaged.
  return line.substr(start, at - start);
}

// Keeps the spaces inside the text, which next_word() would split at. That is why a report's name
// and the shown time stand last on their lines.
std::string_view rest_of(std::string_view line, std::size_t at) {
  while (at < line.size() && line[at] == ' ') ++at;
  return line.substr(at);
}

// A line of the list after the mark; false when it is damaged.
bool read_list_line(std::string_view line, KeptList& list, bool& timed) {
  std::size_t at = 0;
  const std::string_view kind = next_word(line, at);
  std::uint64_t number = 0;
  if (kind == "#run") {
    if (!parse_number(next_word(line, at), 10, number)) return false;
    list.time = static_cast<std::int64_t>(number);
    list.time_shown = std::string(rest_of(line, at));
    timed = true;
  } else if (kind == "#holds") {
    // "before": the copies are the reports as they were before the run. "after": an --undo has
    // swapped them, and the copies are what the run wrote.
    const std::string_view holds = next_word(line, at);
    if (holds != "before" && holds != "after") return false;
    list.holds_before = holds == "before";
  } else if (kind == "#turned") {
    if (!parse_number(next_word(line, at), 10, list.turned)) return false;
  } else if (kind == "#sealed") {
    list.sealed = true;
  } else if (kind == "#made") {
    if (!parse_number(next_word(line, at), 10, list.made)) return false;

  } else if (kind == "entry") {
    KeptList::Entry entry;
    const std::string_view kept = next_word(line, at);
    if (kept.empty()) return false;
    if (kept != "-") entry.kept = std::string(kept);
    ReportState league;
    if (!parse_state(next_word(line, at), entry.kept_state) ||
        !parse_state(next_word(line, at), league)) {
      return false;
    }
    // The first league state comes from the entry's own line, so an entry that was read has at
    // least one; "also" lines add the others.
    entry.league_states.push_back(league);
    entry.name = std::string(rest_of(line, at));
    // A copy is named exactly when there was a report to keep. "entry - 120:..." has a state
    // without a copy, and "entry cubs -" a copy without a state; both are damaged.
    if (entry.name.empty() || entry.kept_state.exists == entry.kept.empty())
      return false;
    list.entries.push_back(std::move(entry));
  } else if (kind == "also" || kind == "dropped") {
    std::uint64_t count = 0;
    // The index counts from 0 over the entries read so far, so an "also" or "dropped" line may
    // come long after its entry but not before it.
    if (!parse_number(next_word(line, at), 10, number) ||
        number >= list.entries.size()) {
      return false;
    }
    KeptList::Entry& entry = list.entries[number];
    if (kind == "also") {
      ReportState state;
      if (!parse_state(next_word(line, at), state)) return false;
      entry.league_states.push_back(state);
    } else {
      if (!parse_number(next_word(line, at), 10, count)) return false;
      // Replaces the count and does not add to it: of several "dropped" lines for one entry the
      // last one holds, so each must give the whole number.
      entry.notes_dropped = count;
    }
  }
  // Other lines (an --undo's plan has some) are not the list's.
  return true;
}

// A file of the history, there as itself (no link, no folder).
bool is_own_file(LeagueFiles& files, const std::string& name) {
  return !is_symbolic_link(files, file_path(name)) &&
         files.entry_kind(name) == EntryKind::kFile;
}

// "2026-12-24 18:02" from "run-0012_2026-12-24_18-02"; empty where the
// name holds no such date and time.
std::string time_in_name(std::string_view name) {
  constexpr std::size_t kWhen = 16;  // "2026-12-24_18-02"
  if (name.size() < kWhen) return {};
  // Only the last 16 characters are looked at; what stands before them is the caller's to check,
  // as generation_number_of() does by the length.
  std::string when(name.substr(name.size() - kWhen));
  const auto digits_at = [&when](std::initializer_list<std::size_t> places) {
    return std::all_of(places.begin(), places.end(),
                       [&when](std::size_t at) { return is_digit(when[at]); });
  };
  if (!digits_at({0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15}) || when[4] != '-' ||
      when[7] != '-' || when[10] != '_' || when[13] != '-') {
    return {};
  }
  when[10] = ' ';
  when[13] = ':';
  return when;
}

}  // namespace

// True only when the link could be read; the target itself is dropped. Code here asks this before
// it opens or lists something in the history, so that a link does not lead it elsewhere.
bool is_symbolic_link(LeagueFiles& files, const Path& path) {
  Path target;
  return files.read_link(path, target);
}

// Number 12 and "2026-12-24 18:02" give the prefix and then "0012_2026-12-24_18-02"; 12345 keeps
// its five digits. The colon has to go because Windows allows none in a file name.
// generation_number_of() takes the name apart again, and knows it only if `time_shown` has exactly
// this form.
std::string generation_folder_name(std::uint64_t number,
                                   std::string_view time_shown) {
  std::string digits = std::to_string(number);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  std::string when(time_shown);
  std::replace(when.begin(), when.end(), ' ', '_');
  std::replace(when.begin(), when.end(), ':', '-');
  return std::string(kGenerationPrefix) + digits + "_" + when;
}

// An aged folder's name is its own prefix followed by a whole generation name; the number is
// parsed only as a check.
bool is_aged_folder_name(std::string_view name) {
  std::uint64_t number = 0;
  return name.starts_with(kAgedFolderPrefix) &&
         generation_number_of(name.substr(kAgedFolderPrefix.size()), number);
}

bool generation_number_of(std::string_view folder_name, std::uint64_t& number) {
  if (!folder_name.starts_with(kGenerationPrefix)) return false;
  folder_name.remove_prefix(kGenerationPrefix.size());
  // In "0012_2026-12-24_18-02" this is 4, and the size must be 4 + 17 = 21: the "_" and the 16
  // characters of the time. With the length fixed, the time that time_in_name() finds at the end
  // begins right after this "_".
  const std::size_t end = folder_name.find('_');
  // The number, then exactly "_2026-12-24_18-02".
  if (end == std::string_view::npos || end == 0 ||
      folder_name.size() != end + 17 || time_in_name(folder_name).empty()) {
    return false;
  }
  // 0 is refused because list_generations() gives that number to a run kept in the history folder
  // itself.
  return parse_number(folder_name.substr(0, end), 10, number) && number > 0;
}

std::size_t KeptList::notes_dropped() const {
  std::size_t notes = 0;
  for (const Entry& entry : entries) notes += entry.notes_dropped;
  return notes;
}

// How every list begins, whatever run it is of.
constexpr std::string_view kListOpening =
    "League Valuation keeps in this folder the reports that its run of ";

// The text must begin with kListOpening: settle_killed_run() knows a list cut off in its first
// line by it. The lines after the mark are what read_list_line() takes back, so a change to either
// needs the other.
std::string kept_list_header(const KeptList& list) {
  std::string text = std::string(kListOpening) + list.time_shown;
  if (list.holds_before) {
    text +=
        " replaced, as they were just before it.\r\n"
        "league-valuation --undo puts them back (--redo returns to the "
        "newer ones);\r\n";
  } else {
    text +=
        " wrote, since --undo put back the older ones.\r\n"
        "league-valuation --redo puts these back again;\r\n";
  }
  text +=
      "to put back one report, copy it from here into the league folder.\r\n"
      "The lines below tell --undo what is here: do not change them.\r\n";
  text += kListMark;
  text += "\r\n#run " + std::to_string(list.time) + " " + list.time_shown +
          "\r\n#holds " + (list.holds_before ? "before" : "after") + "\r\n";
  if (list.made > 0) text += "#made " + std::to_string(list.made) + "\r\n";
  if (list.turned > 0)
    text += "#turned " + std::to_string(list.turned) + "\r\n";
  // settle_killed_run() takes a list whose `made` is 0 as ended, so a seal is written only beside
  // a "#made" line.
  if (list.made > 0 && list.sealed) text += kept_list_sealed();
  return text;
}

// The order of the words is the one read_list_line() expects. `kept` must hold no space, since a
// word ends there; the report's name may hold some, as it comes last. Only the first league state
// fits here; kept_list_also() writes each further one.
std::string kept_list_entry(const KeptList::Entry& entry) {
  std::string line = "entry ";
  line += entry.kept.empty() ? "-" : entry.kept;
  line += ' ';
  line += state_text(entry.kept_state);
  line += ' ';
  line +=
      entry.league_states.empty() ? "-" : state_text(entry.league_states[0]);
  line += ' ';
  line += entry.name;
  line += "\r\n";
  return line;
}

// `index` is the entry's place in the list, from 0. The line can be appended to a list already on
// the disk, as long as its entry is there.
std::string kept_list_also(std::size_t index, const ReportState& state) {
  return "also " + std::to_string(index) + " " + state_text(state) + "\r\n";
}

// `notes` is the entry's whole count, as the reader lets a later line replace an earlier one.
std::string kept_list_dropped(std::size_t index, std::size_t notes) {
  return "dropped " + std::to_string(index) + " " + std::to_string(notes) +
         "\r\n";
}

// A line of its own that holds wherever it stands after the mark, so a list can be sealed at its
// end without composing it anew.
std::string kept_list_sealed() { return "#sealed\r\n"; }

std::string compose_kept_list(const KeptList& list) {
  std::string text = kept_list_header(list);
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    const KeptList::Entry& entry = list.entries[i];
    text += kept_list_entry(entry);
    // Starts at 1: state 0 is already in the entry's own line.
    for (std::size_t state = 1; state < entry.league_states.size(); ++state) {
      text += kept_list_also(i, entry.league_states[state]);
    }
    if (entry.notes_dropped > 0) {
      text += kept_list_dropped(i, entry.notes_dropped);
    }
  }
  return text;
}

namespace {

// The whole lines of `bytes`. A run killed in the middle of a write leaves
// its last line cut short: what has no line end was never complete.
std::string_view whole_lines(std::string_view bytes) {
  // "ab\ncd" gives "ab\n". Without any line end, rfind() returns npos, and npos + 1 wraps round to
  // 0, so the result is empty.
  return bytes.substr(0, bytes.rfind('\n') + 1);
}

// The list in `bytes`; with `head_only`, up to its first entry.
bool read_list(std::string_view bytes, bool head_only, KeptList& list) {
  // This also drops the line that read_kept_list_head() cuts through when it reads only the first
  // bytes.
  bytes = whole_lines(bytes);
  list = {};
  bool marked = false;
  bool timed = false;
  TextReader reader(bytes);
  for (std::string_view line; reader.read_line(line);) {
    line = without_line_end(line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
      line.remove_suffix(1);
    }
    if (line == kListMark) {
      marked = true;
      continue;
    }
    if (!marked) continue;  // the text for people
    // Stops at the first line that is no "#" line, so `entries` stays empty. A "#sealed" appended
    // after the entries is not seen this way: whoever needs `sealed` must read the whole list.
    if (head_only && !line.starts_with("#")) break;
    if (!read_list_line(line, list, timed)) return false;
  }
  // Without its mark or its "#run" line the text is no list, as when the run was killed while it
  // wrote the head.
  return marked && timed;
}

}  // namespace

// When it returns false, `list` may hold the lines read before the damaged one.
bool read_kept_list(std::string_view bytes, KeptList& list) {
  return read_list(bytes, false, list);
}

namespace {

// The first `most` bytes of the file `name` of the history, never through
// a link: false when it is no file there, or a read fails.
bool read_start(LeagueFiles& files, const std::string& name, std::size_t most,
                std::string& bytes) {
  const Path path = file_path(name);
  FileHandle handle = kNoFile;
  std::uint64_t size = 0;
  if (is_symbolic_link(files, path) ||
      files.open_regular(path, handle, size) != OpenResult::kOpened) {
    return false;
  }
  // The smaller of the two is taken in 64 bits, before the cast, so a huge size cannot be cut down
  // to a wrong small one where size_t has 32 bits.
  bytes.assign(static_cast<std::size_t>(std::min<std::uint64_t>(size, most)),
               '\0');
  std::size_t filled = 0;
  bool read_failed = false;
  // A read may give fewer bytes than asked for, so it goes on until the buffer is full. 0 means
  // that the file ended early, which is no failure: the bytes are then cut to what came. A
  // negative number is one.
  while (filled < bytes.size()) {
    const std::int64_t got =
        files.read_some(handle, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) read_failed = true;
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  files.close_file(handle);
  bytes.resize(filled);
  return !read_failed;
}

}  // namespace

bool read_kept_list_head(LeagueFiles& files, const Generation& generation,
                         KeptList& list) {
  // The head is a few hundred bytes; the rest may be megabytes.
  constexpr std::size_t kHeadBytes = 4096;
  std::string bytes;
  if (!read_start(files, generation.list_file(), kHeadBytes, bytes)) {
    return false;
  }
  return read_list(bytes, true, list);
}

// Goes from the newest run back to the first whose copies are from before it. Runs already undone
// hold "after" and are passed over, as are those whose head cannot be read. `generation` is left
// as it was when there is none.
bool last_run_not_undone(LeagueFiles& files, Generation& generation) {
  const std::vector<Generation> generations = list_generations(files);
  for (auto candidate = generations.rbegin(); candidate != generations.rend();
       ++candidate) {
    KeptList head;
    if (read_kept_list_head(files, *candidate, head) && head.holds_before) {
      generation = *candidate;
      return true;
    }
  }
  return false;
}

bool read_kept_copy(LeagueFiles& files, const Generation& generation,
                    const std::string& kept, std::string& bytes,
                    std::size_t most) {
  // The name is checked before a path is made of it, so that a list line with "../cubs" cannot
  // reach out of the run's folder. A copy longer than `most` comes back cut, with true.
  return is_kept_copy_name(kept) &&
         read_start(files, generation.file(kept), most, bytes);
}

// Refuses what would leave the folder or name a part of a path, and the names the history uses for
// its own files, "kept.tmp" of settle_killed_run() among them.
bool is_kept_copy_name(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.front() == '~' ||
      name == kKeptList || name == kKeptSettings || name == kSummaryFile ||
      name == kPlayersFile || name == kRunsKeptFile || name == "kept.tmp") {
    return false;
  }
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Where char is signed, a byte of a UTF-8 letter such as 0xC3 is negative and would count as
    // below 32; unsigned, it is 195 and passes.
    const auto byte = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || c == ':' || byte < 32;
  });
}

std::string Generation::file(std::string_view name) const {
  return folder + "/" + std::string(name);
}
std::string Generation::list_file() const { return file(kKeptList); }

// `bytes`, where given, holds the text read even if it turns out to be no list:
// settle_killed_run() looks at it to tell how far a killed run came.
bool read_generation_list(LeagueFiles& files, const Generation& generation,
                          KeptList& list, std::string* bytes) {
  std::string own;
  std::string& read = bytes != nullptr ? *bytes : own;
  return !is_symbolic_link(files, file_path(generation.list_file())) &&
         files.read(generation.list_file(), read) == OpenResult::kOpened &&
         read_kept_list(read, list);
}
std::string Generation::undo_folder() const { return file(kUndoFolder); }
std::string Generation::undo_plan() const {
  return undo_folder() + "/" + std::string(kUndoPlan);
}

bool history_folder_is_there(LeagueFiles& files) {
  const Path folder = file_path(std::string(kKeptFolder));
  return !is_symbolic_link(files, folder) && files.is_folder(folder);
}

// Not the opposite of history_folder_is_there(): with nothing of that name both are false, and the
// folder can still be made. A link, a file or anything else in its place blocks it.
bool history_folder_is_blocked(LeagueFiles& files) {
  const Path folder = file_path(std::string(kKeptFolder));
  if (is_symbolic_link(files, folder)) return true;
  const EntryKind kind = files.entry_kind(std::string(kKeptFolder));
  return kind != EntryKind::kNone && kind != EntryKind::kFolder;
}

std::vector<Generation> list_generations(LeagueFiles& files) {
  std::vector<Generation> generations;
  if (!history_folder_is_there(files)) return generations;
  const std::string root(kKeptFolder);
  // What an earlier version kept: one run, in the folder itself.
  if (is_own_file(files, root + "/" + std::string(kKeptList))) {
    // Number 0 sorts before each numbered run. It is listed even if its head cannot be read, then
    // with no time shown.
    Generation earlier{0, root, {}};
    KeptList head;
    if (read_kept_list_head(files, earlier, head)) {
      earlier.shown_time = head.time_shown;
    }
    generations.push_back(std::move(earlier));
  }
  for (const Path& entry : files.folder_entries(file_path(root))) {
    std::string name;
    try {
      name = entry.filename().string();
    } catch (const std::exception&) {
      continue;  // a name the code page cannot show is none of ours
    }
    std::uint64_t number = 0;
    if (!generation_number_of(name, number) || is_symbolic_link(files, entry) ||
        !files.is_folder(entry)) {
      continue;
    }
    std::string folder = root;
    folder += '/';
    folder += name;
    generations.push_back({number, std::move(folder), time_in_name(name)});
  }
  // The callers take back() as the newest, whatever order the disk lists the folders in. Folders
  // with the same number are ordered by name, so that the order is the same each time.
  std::sort(generations.begin(), generations.end(),
            [](const Generation& a, const Generation& b) {
              return a.number < b.number ||
                     (a.number == b.number && a.folder < b.folder);
            });
  return generations;
}

bool unfinished_swap(LeagueFiles& files, Generation& generation) {
  return unfinished_swap(files, list_generations(files), generation);
}

// An undo plan still lying in a run's folder is the sign of a swap that did not end; anything
// under that name counts, not just a readable file. The oldest such run is given, and `generation`
// is untouched when there is none.
bool unfinished_swap(LeagueFiles& files,
                     const std::vector<Generation>& generations,
                     Generation& generation) {
  for (const Generation& candidate : generations) {
    if (files.entry_kind(candidate.undo_plan()) != EntryKind::kNone) {
      generation = candidate;
      return true;
    }
  }
  return false;
}

// Identities and not names, so that lies_in_folders() knows a folder however its path is written.
// A folder that cannot be identified, such as an undo folder that is not there, is left out.
std::set<FileIdentity> history_folder_identities(
    LeagueFiles& files, const std::vector<Generation>& generations) {
  std::set<FileIdentity> folders;
  FileIdentity identity;
  const auto add = [&](const std::string& folder) {
    if (files.identify(file_path(folder), identity)) folders.insert(identity);
  };
  if (!history_folder_is_there(files)) return folders;
  add(std::string(kKeptFolder));
  for (const Generation& generation : generations) {
    add(generation.folder);
    add(generation.undo_folder());
  }
  return folders;
}

bool lies_in_folders(LeagueFiles& files, const Path& file,
                     const std::set<FileIdentity>& folders) {
  // The league folder holds the history and is none of its folders: most
  // reports need no look at the disk.
  const Path folder = file.parent_path();
  // "cubs.txt" has no parent in its name, so it lies in the league folder itself.
  if (folder.empty()) return false;
  FileIdentity identity;
  return files.identify(folder, identity) && folders.contains(identity);
}

// Asks about the file that file_behind() gives for the name, not about the name as it stands.
bool leads_into(LeagueFiles& files, const std::string& name,
                const std::set<FileIdentity>& folders) {
  return lies_in_folders(files, file_behind(name, files), folders);
}

// A missing report is a state like any other and gives true; false means that the report could not
// be read, and `state` is then unchanged.
bool report_state_now(LeagueFiles& files, const std::string& name,
                      ReportState& state) {
  std::string bytes;
  switch (files.read(name, bytes)) {
    case OpenResult::kOpened:
      state = ReportState::of(bytes);
      return true;
    case OpenResult::kMissing:
      state = {};
      return true;
    default:
      return false;
  }
}

namespace {

// Whether the run of `list` put any of its reports in place, as the
// league's reports show it: one of them holds what the run wrote, and
// not what it kept. False, too, where a report cannot be read.
bool put_any_in_place(LeagueFiles& files, const KeptList& list,
                      bool& readable) {
  readable = true;
  for (const KeptList::Entry& entry : list.entries) {
    ReportState now;
    if (!report_state_now(files, entry.name, now)) {
      readable = false;
      return false;
    }
    // The first test is needed where a run wrote the same bytes it had kept: the report then
    // matches a league state too, yet nothing is lost with the copy.
    if (now != entry.kept_state &&
        std::find(entry.league_states.begin(), entry.league_states.end(),
                  now) != entry.league_states.end()) {
      return true;
    }
  }
  return false;
}

// Removes the newest of `generations` from the disk and from the listing
// (should a piece of its folder stay, a new generation passes its name).
void remove_newest(LeagueFiles& files, std::vector<Generation>& generations) {
  // `generations` must not be empty. The history folder is synced after the removal because the
  // removed folder's entry is in it.
  const std::string folder = generations.back().folder;
  remove_tree(file_path(folder), files);
  FileReplacer::sync_folder_entries(file_path(std::string(kKeptFolder)), files);
  generations.pop_back();
}

}  // namespace

void settle_killed_run(LeagueFiles& files) {
  std::vector<Generation> generations = list_generations(files);
  settle_killed_run(files, generations);
}

// The caller's listing is kept in step: when the newest run is removed from the disk, it leaves
// `generations` too. A run that cannot be judged or sealed now is left as it is.
void settle_killed_run(LeagueFiles& files,
                       std::vector<Generation>& generations) {
  // Number 0 at the end means that there is no numbered run. Its folder is the history folder
  // itself, which remove_newest() would remove whole.
  if (generations.empty() || generations.back().number == 0) return;
  const Generation newest = generations.back();
  std::string bytes;
  KeptList list;
  if (!read_generation_list(files, newest, list, &bytes)) {
    // Killed before its list's head was written whole: it kept no report
    // and put none in place, since a report is kept only once it is
    // listed, and the list is the first file of its folder. A folder that
    // holds more, or a list that begins otherwise, is left as it is.
    const std::string_view opening =
        std::string_view(bytes).substr(0, kListOpening.size());
    const std::vector<Path> held =
        files.folder_entries(file_path(newest.folder));
    // `opening` is the start of the file, shorter than kListOpening if the write was cut: "League
    // Val" still matches. The folder must hold the list and nothing else, so no kept copy goes
    // with it.
    if (kListOpening.starts_with(opening) && held.size() == 1 &&
        held.front() == file_path(newest.list_file()) &&
        !is_symbolic_link(files, held.front()) &&
        files.entry_kind(newest.list_file()) == EntryKind::kFile) {
      remove_newest(files, generations);
    }
    return;
  }
  // A run states in its list that it has ended, by the seal; a list without "#made" has none to
  // wait for.
  if (list.made == 0 || list.sealed) {
    return;  // ended: left as it is
  }
  bool readable = true;
  if (list.holds_before && !put_any_in_place(files, list, readable)) {
    // An unreadable report may hold what the run wrote, so the copies stay and the list stays
    // unsealed; a later call looks again.
    if (!readable) return;
    // Every kept copy is what the league's report holds now.
    remove_newest(files, generations);
    return;
  }
  // The sealed list is written beside the old one and then moved over it, so that being killed
  // here leaves one whole list or the other.
  const Path written = file_path(newest.file("kept.tmp"));
  files.remove_file(written);
  // A last line cut short must go first: "also 3 12" followed by the seal would become "also 3
  // 12#sealed", and the whole list would read as damaged.
  const std::string listed(whole_lines(bytes));
  if (!FileReplacer::write_new_file(written, listed + kept_list_sealed(),
                                    files) ||
      !FileReplacer::rename_over(written, file_path(newest.list_file()),
                                 files)) {
    files.remove_file(written);
    return;
  }
  // Until the folder is synced, a power cut may bring the old name back to the unsealed list.
  FileReplacer::sync_folder_entries(file_path(newest.folder), files);
}

std::size_t runs_to_keep(LeagueFiles& files) {
  std::string bytes;
  const std::string name =
      std::string(kKeptFolder) + "/" + std::string(kRunsKeptFile);
  if (is_symbolic_link(files, file_path(name)) ||
      files.read(name, bytes) != OpenResult::kOpened) {
    return kRunsKeptByDefault;
  }
  std::vector<std::string_view> words;
  split_tokens(bytes, 1, words);
  std::uint64_t runs = 0;
  // No word, no number, or 0 gives the default, so the file cannot ask for no runs at all.
  if (words.empty() || !parse_number(words[0], 10, runs) || runs == 0) {
    return kRunsKeptByDefault;
  }
  // Held to 2^30 before the cast, so that it fits a size_t of 32 bits: 5000000000 becomes
  // 1073741824.
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(runs, static_cast<std::uint64_t>(1) << 30));
}

// Gives "2026-12-24 18:02" in the time zone of local_time(): the 16 characters that
// generation_folder_name() needs to make a name which can be read back.
std::string shown_time(LeagueFiles& files, std::int64_t seconds) {
  const LocalTime local = files.local_time(seconds);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local.fields);
  return text;
}

}  // namespace league
