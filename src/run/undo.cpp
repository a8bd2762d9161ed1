// --undo and --redo swap the league's reports with a generation's in three
// steps, each of which an interruption or a power cut may stop, and the
// next --undo or --redo finishes:
//
// 1. Every report to put back is checked against the generation's list:
//    the league's report must be one the list expects (else the league
//    has changed since, and nothing is done), its name a report of the
//    league's team list, and its kept copy what the list says. The plan
//    of the swap, ~undo/plan.txt in the generation (the list as it will
//    be after it), is put on the disk before a report changes, with the
//    league's reports that the swap removes kept in ~undo.
// 2. Each report changes place with its kept copy in one step where the
//    system can (Linux); elsewhere the league's report is kept in ~undo
//    first, and then replaced with the copy's bytes as a run replaces
//    reports (staged, flushed, renamed). A report the run made for a team
//    that had none is removed, its copy being in ~undo.
// 3. The copies in ~undo take the place of those put back, the list
//    becomes the plan's, and ~undo goes.
//
// While a plan exists, a run stops and --undo or --redo finishes it.
#include "run/undo.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>
#include <utility>
#include <vector>

#include "cli/ending.h"
#include "files/files.h"
#include "history/history.h"
#include "inputs/team_list.h"
#include "messages/messages.h"
#include "pipeline/team_pipeline.h"
#include "textfile/text_file.h"

namespace league {

namespace {

enum class Direction { kUndo, kRedo };

// What stops a swap, as the one message the command ends with; empty to
// go on. A swap's stops are told, never asked about, so their text is
// all they need.
using SwapStop = std::string;

// What the swap does for one report: the list's entry after it, and the
// kept file whose bytes go back into the league (none for a report that
// is removed).
struct Swap {
  KeptList::Entry after;  // after.kept: the league's report, kept
  std::string source;     // in the generation: what goes back
};

struct Plan {
  KeptList list;                   // as it will be
  std::vector<Swap> swaps;         // list.entries, with their sources
  std::vector<std::string> drops;  // kept files that go
};

// A generation with the head of its list.
struct KeptRun {
  Generation generation;
  KeptList head;  // without its entries
};

std::string compose_plan(const Plan& plan) {
  std::string text = compose_kept_list(plan.list);
  for (std::size_t i = 0; i < plan.swaps.size(); ++i) {
    text += "source " + std::to_string(i) + " " +
            (plan.swaps[i].source.empty() ? "-" : plan.swaps[i].source) +
            "\r\n";
  }
  for (const std::string& drop : plan.drops) text += "drop " + drop + "\r\n";
  return text;
}

bool read_plan(std::string_view bytes, Plan& plan) {
  if (!read_kept_list(bytes, plan.list)) return false;
  plan.swaps.clear();
  for (const KeptList::Entry& entry : plan.list.entries) {
    plan.swaps.push_back({entry, {}});
  }
  TextReader reader(bytes);
  std::vector<std::string_view> words;
  for (std::string_view line; reader.read_line(line);) {
    split_tokens(line, 3, words);
    if (words.size() == 3 && words[0] == "source") {
      std::size_t index = plan.swaps.size();
      if (words[1].size() < 10) {
        index = std::strtoul(std::string(words[1]).c_str(), nullptr, 10);
      }
      if (index >= plan.swaps.size()) return false;
      if (words[2] != "-") {
        if (!is_kept_copy_name(words[2])) return false;
        plan.swaps[index].source = std::string(words[2]);
      }
    } else if (words.size() == 2 && words[0] == "drop") {
      if (!is_kept_copy_name(words[1])) return false;
      plan.drops.emplace_back(words[1]);
    }
  }
  return true;
}

// What a swap makes gets the league folder's group and rights, so that
// another user who may run the league may finish or undo it; where they
// cannot be given, the swap goes on.
bool shared(LeagueFiles& files, const Path& made) {
  files.share_like_league_folder(made);
  return true;
}

// A kept copy's bytes, never through a link.
bool read_kept(LeagueFiles& files, const Generation& generation,
               const std::string& kept, std::string& bytes) {
  const std::string name = generation.file(kept);
  return !is_symbolic_link(files, file_path(name)) &&
         files.read(name, bytes) == OpenResult::kOpened;
}

// Whether a file or folder is there, or a link.
bool is_there(LeagueFiles& files, const Path& path) {
  FileIdentity identity;
  return is_symbolic_link(files, path) || files.identify(path, identity);
}

// A name for a kept report that no file of the generation has.
std::string free_kept_name(LeagueFiles& files, const Generation& generation,
                           const std::string& report,
                           std::set<std::string>& taken) {
  const std::string wanted = kept_name_of(report);
  std::string name = wanted;
  for (int number = 2; !is_kept_copy_name(name) ||
                       !taken.insert(ascii_lowercase(name)).second ||
                       is_there(files, file_path(generation.file(name)));
       ++number) {
    name = wanted + "~" + std::to_string(number);
  }
  return name;
}

std::string run_named(const Generation& generation, const KeptList& list) {
  std::string name = "the run of " + list.time_shown;
  if (generation.number > 0) {
    name += " (run " + std::to_string(generation.number) + ")";
  }
  return name;
}

// The head of every generation's list, oldest first: the first lines of
// each, so that a long history costs little to look at.
SwapStop read_heads(LeagueFiles& files, std::vector<KeptRun>& runs) {
  for (const Generation& generation : list_generations(files)) {
    // A run killed as it made its folder kept nothing.
    if (files.entry_kind(generation.list_file()) == EntryKind::kNone) continue;
    KeptRun run{generation, {}};
    if (!read_kept_list_head(files, generation, run.head)) {
      return undo_list_unreadable(generation.list_file());
    }
    runs.push_back(std::move(run));
  }
  return {};
}

// The league's report names, from its team list.
SwapStop league_report_names(LeagueFiles& files, std::set<std::string>& names) {
  TeamList teams;
  if (Stop stop = read_team_list_step(files, teams); stop.stops()) {
    return stop.text;
  }
  for (std::size_t i = 0; i < teams.size(); ++i) {
    names.insert(teams.info_file(i));
  }
  return {};
}

// Every name of the list is a report of the league, every kept name a
// file of the generation, and no report a link into the history.
SwapStop check_names(LeagueFiles& files, const Generation& generation,
                     const KeptList& list,
                     const std::set<std::string>& reports) {
  const std::set<FileIdentity> history =
      history_folder_identities(files, list_generations(files));
  for (const KeptList::Entry& entry : list.entries) {
    if (!reports.contains(entry.name)) {
      return undo_list_names_other_file(generation.list_file(), entry.name);
    }
    if (!entry.kept.empty() && !is_kept_copy_name(entry.kept)) {
      return undo_list_names_other_file(generation.list_file(), entry.kept);
    }
    if (leads_into(files, entry.name, history)) {
      return report_links_into_history(entry.name);
    }
  }
  return {};
}

// Step 1: the plan, from the list and the league as they are. Sets
// `replaced_nothing` where the list's run put no report in place.
SwapStop make_plan(LeagueFiles& files, const Generation& generation,
                   const KeptList& before, std::uint64_t turn, Plan& plan,
                   bool& replaced_nothing) {
  replaced_nothing = false;
  plan = {};
  plan.list = before;
  plan.list.holds_before = !before.holds_before;
  plan.list.turned = turn;
  plan.list.entries.clear();
  std::set<std::string> taken;
  for (const KeptList::Entry& entry : before.entries) {
    if (!entry.kept.empty()) taken.insert(ascii_lowercase(entry.kept));
  }
  std::string first_changed;
  std::size_t changed = 0;
  for (const KeptList::Entry& entry : before.entries) {
    ReportState now;
    if (!report_state_now(files, entry.name, now)) {
      return report_unreadable(entry.name);
    }
    if (std::find(entry.league_states.begin(), entry.league_states.end(),
                  now) != entry.league_states.end()) {
      Swap swap;
      swap.source = entry.kept;
      swap.after.name = entry.name;
      swap.after.kept_state = now;
      swap.after.league_states.push_back(entry.kept_state);
      swap.after.notes_dropped = entry.notes_dropped;
      if (now.exists) {
        swap.after.kept = entry.kept.empty() ? free_kept_name(files, generation,
                                                              entry.name, taken)
                                             : entry.kept;
      }
      plan.swaps.push_back(std::move(swap));
    } else if (now == entry.kept_state) {
      // The run stopped before it replaced this one: nothing to put back.
      if (!entry.kept.empty()) plan.drops.push_back(entry.kept);
    } else if (changed++ == 0) {
      first_changed = entry.name;
    }
  }
  const std::string run = run_named(generation, before);
  if (changed > 0) {
    return before.holds_before
               ? undo_changed_since(first_changed, changed - 1, run)
               : redo_changed_since(first_changed, changed - 1, run);
  }
  if (plan.swaps.empty()) {
    replaced_nothing = true;
    return undo_nothing_replaced(run);
  }
  for (const Swap& swap : plan.swaps) {
    if (swap.source.empty()) continue;
    std::string kept;
    if (!read_kept(files, generation, swap.source, kept) ||
        ReportState::of(kept) != swap.after.league_states[0]) {
      return undo_kept_damaged(generation.file(swap.source));
    }
  }
  for (const Swap& swap : plan.swaps) plan.list.entries.push_back(swap.after);
  return {};
}

// Keeps the league's report of `swap` in ~undo, for step 3 to move into
// the generation; a copy left there by a stopped try goes first.
bool keep_in_undo(LeagueFiles& files, const Generation& generation,
                  const Swap& swap) {
  const Path kept =
      file_path(generation.undo_folder()) / file_path(swap.after.kept);
  files.remove_file(kept);
  return FileReplacer::keep_file(file_behind(swap.after.name, files), kept,
                                 false, files) == KeepResult::kKept;
}

// Step 1, on the disk: the plan, and the reports that the swap removes
// kept in ~undo.
SwapStop keep_league_reports(LeagueFiles& files, const Generation& generation,
                             const Plan& plan) {
  const Path undo = file_path(generation.undo_folder());
  const auto failed = [&](const std::string& report) {
    const FileFailure cause = files.last_failure();
    remove_tree(undo, files);
    return undo_could_not_keep(report, cause);
  };
  remove_tree(undo, files);
  if (!files.make_folder(undo)) return failed(plan.swaps.front().after.name);
  shared(files, undo);
  for (const Swap& swap : plan.swaps) {
    if (swap.after.kept.empty() || swap.after.league_states[0].exists) {
      continue;
    }
    if (!keep_in_undo(files, generation, swap)) return failed(swap.after.name);
  }
  const Path written = undo / "plan.tmp";
  if (!FileReplacer::write_new_file(written, compose_plan(plan), files) ||
      !shared(files, written) ||
      !FileReplacer::rename_over(written, file_path(generation.undo_plan()),
                                 files) ||
      !FileReplacer::sync_folder_entries(undo, files) ||
      !FileReplacer::sync_folder_entries(file_path(generation.folder), files)) {
    return failed(plan.swaps.front().after.name);
  }
  return {};
}

// Step 2 for the reports that are written over: staged in batches, each
// batch's league reports kept in ~undo and on the disk before its commit
// renames anything. What is staged and not committed when it stops is
// removed.
class PutBackByCopy {
 public:
  PutBackByCopy(LeagueFiles& files, const Generation& generation,
                const Plan& plan)
      : files_(files),
        generation_(generation),
        names_(names_of(plan)),
        replacer_(files, [this](const std::string& name) {
          return names_.contains(name);
        }) {}

  // Whether a commit has begun: reports may have changed.
  bool committed_any() const { return committed_any_; }

  // Replaces the league's report of `swap` with `bytes`, its kept copy.
  SwapStop put(const Swap& swap, std::string_view bytes) {
    if (staged_.size() == replacer_.max_staged()) {
      if (SwapStop stop = commit(); !stop.empty()) return stop;
    }
    if (swap.after.kept_state.exists) {
      if (!keep_in_undo(files_, generation_, swap)) {
        return committed_any_ ? report_unwritable(swap.after.name)
                              : undo_could_not_keep(swap.after.name,
                                                    files_.last_failure());
      }
      kept_in_undo_ = true;
    }
    if (!replacer_.stage(swap.after.name, bytes)) {
      return report_unwritable(swap.after.name);
    }
    staged_.push_back(swap.after.name);
    return {};
  }

  SwapStop commit() {
    if (staged_.empty()) return {};
    if (kept_in_undo_ && !FileReplacer::sync_folder_entries(
                             file_path(generation_.undo_folder()), files_)) {
      return committed_any_
                 ? report_unwritable(staged_.front())
                 : undo_could_not_keep(staged_.front(), files_.last_failure());
    }
    kept_in_undo_ = false;
    committed_any_ = true;
    const std::size_t committed = replacer_.commit();
    SwapStop stop;
    if (committed < staged_.size())
      stop = report_unwritable(staged_[committed]);
    staged_.clear();
    return stop;
  }

 private:
  static std::set<std::string> names_of(const Plan& plan) {
    std::set<std::string> names;
    for (const Swap& swap : plan.swaps) names.insert(swap.after.name);
    return names;
  }

  LeagueFiles& files_;
  const Generation& generation_;
  const std::set<std::string> names_;
  FileReplacer replacer_;
  std::vector<std::string> staged_;
  bool kept_in_undo_ = false;  // since the last commit
  bool committed_any_ = false;
};

// How step 2 may take what step 1 found: a swap just planned has read
// every report and kept copy a moment ago under the lock; the finish of a
// stopped swap reads them again.
enum class Planned { kJustNow, kBeforeAStop };

// The swaps that step 2 has still to do: after a stop, those whose report
// is still the league's, each checked against the plan first (one that
// holds its kept copy's bytes is done), so that a report changed since
// stops the swap before anything more changes.
SwapStop swaps_left(LeagueFiles& files, const Generation& generation,
                    const Plan& plan, Planned planned,
                    std::vector<const Swap*>& left) {
  for (const Swap& swap : plan.swaps) {
    const ReportState& wanted = swap.after.league_states[0];
    ReportState now = swap.after.kept_state;
    if (planned == Planned::kBeforeAStop &&
        !report_state_now(files, swap.after.name, now)) {
      return report_unreadable(swap.after.name);
    }
    if (now == wanted) continue;
    if (now != swap.after.kept_state) {
      return undo_changed_since(swap.after.name, 0, plan.list.time_shown);
    }
    std::string kept;
    if (planned == Planned::kBeforeAStop && wanted.exists &&
        (!read_kept(files, generation, swap.source, kept) ||
         ReportState::of(kept) != wanted)) {
      return undo_kept_damaged(generation.file(swap.source));
    }
    left.push_back(&swap);
  }
  return {};
}

// Step 2: the kept reports back in the league. Where it stops before any
// report changed, its plan goes and the league is as it was.
SwapStop put_back(LeagueFiles& files, const Generation& generation,
                  const Plan& plan, Planned planned, bool& changed_any) {
  std::vector<const Swap*> left;
  if (SwapStop stop = swaps_left(files, generation, plan, planned, left);
      !stop.empty()) {
    return stop;
  }
  const Path folder = file_path(generation.folder);
  PutBackByCopy by_copy(files, generation, plan);
  std::set<Path> exchanged_in;
  bool exchanging = true;
  std::vector<std::string> removed;
  const auto stopped = [&](SwapStop stop) {
    changed_any = changed_any || by_copy.committed_any();
    return stop;
  };
  for (const Swap* swap : left) {
    const std::string& name = swap->after.name;
    if (!swap->after.league_states[0].exists) {
      removed.push_back(name);
      continue;
    }
    if (exchanging && swap->after.kept_state.exists) {
      const Path report = file_behind(name, files);
      bool had_old = false;
      KeptFromOld attributes;
      if (!files.may_replace(report, had_old, attributes)) {
        return stopped(report_unwritable(name));
      }
      const Exchanged done =
          files.exchange(report, folder / file_path(swap->source));
      if (done == Exchanged::kFailed) return stopped(report_unwritable(name));
      if (done == Exchanged::kExchanged) {
        changed_any = true;
        const Path in = report.parent_path();
        exchanged_in.insert(in.empty() ? Path(".") : in);
        continue;
      }
      exchanging = false;
    }
    std::string bytes;
    if (!read_kept(files, generation, swap->source, bytes) ||
        ReportState::of(bytes) != swap->after.league_states[0]) {
      return stopped(undo_kept_damaged(generation.file(swap->source)));
    }
    if (SwapStop stop = by_copy.put(*swap, bytes); !stop.empty()) {
      return stopped(stop);
    }
  }
  if (SwapStop stop = by_copy.commit(); !stop.empty()) {
    return stopped(stop);
  }
  changed_any = changed_any || by_copy.committed_any() || !removed.empty();
  for (const Path& in : exchanged_in) {
    if (!FileReplacer::sync_folder_entries(in, files)) {
      return report_unwritable(plan.swaps.front().after.name);
    }
  }
  // Made by the run for a team that had none: its copy is in ~undo.
  for (const std::string& name : removed) {
    files.remove_file(file_behind(name, files));
    if (files.entry_kind(name) != EntryKind::kNone ||
        !FileReplacer::sync_folder_entries(replacement_folder(name, files),
                                           files)) {
      return report_unwritable(name);
    }
  }
  return {};
}

// Step 3: the generation as the plan has it.
SwapStop finish_plan(LeagueFiles& files, const Generation& generation,
                     const Plan& plan) {
  const Path folder = file_path(generation.folder);
  const Path undo = file_path(generation.undo_folder());
  const auto failed = [&files, &generation] {
    return swap_not_recorded(generation.list_file(), files.last_failure());
  };
  // Only where a report was written over, or removed, is its old one in
  // ~undo; one that changed place with its copy is in the generation.
  std::set<Path> kept_in_undo;
  for (const Path& entry : files.folder_entries(undo)) {
    kept_in_undo.insert(entry.filename());
  }
  for (const Swap& swap : plan.swaps) {
    const std::string& kept = swap.after.kept;
    if (!kept.empty() && kept_in_undo.contains(file_path(kept)) &&
        !FileReplacer::rename_over(undo / file_path(kept),
                                   folder / file_path(kept), files)) {
      return failed();
    }
    if (!swap.source.empty() && swap.source != kept) {
      files.remove_file(folder / file_path(swap.source));
    }
  }
  for (const std::string& drop : plan.drops) {
    files.remove_file(folder / file_path(drop));
  }
  const Path written = undo / "kept.tmp";
  files.remove_file(written);
  if (!FileReplacer::write_new_file(written, compose_kept_list(plan.list),
                                    files) ||
      !shared(files, written) ||
      !FileReplacer::rename_over(written, file_path(generation.list_file()),
                                 files) ||
      !FileReplacer::sync_folder_entries(folder, files)) {
    return failed();
  }
  remove_tree(undo, files);
  FileReplacer::sync_folder_entries(folder, files);
  return {};
}

std::size_t reports_made(const Plan& plan) {
  const bool older = !plan.list.holds_before;
  std::size_t made = 0;
  for (const Swap& swap : plan.swaps) {
    const ReportState& side =
        older ? swap.after.league_states[0] : swap.after.kept_state;
    if (!side.exists) ++made;
  }
  return made;
}

// The runs not undone, the one whose reports the league holds first: the
// latest made or redone.
std::vector<const KeptRun*> runs_to_undo(const std::vector<KeptRun>& runs) {
  std::vector<const KeptRun*> order;
  for (const KeptRun& run : runs) {
    if (run.head.holds_before) order.push_back(&run);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const KeptRun* a, const KeptRun* b) {
                     return a->head.latest() > b->head.latest() ||
                            (a->head.latest() == b->head.latest() &&
                             a->generation.number > b->generation.number);
                   });
  return order;
}

// The run that --undo would take back next, if any.
const KeptRun* next_to_undo(const std::vector<KeptRun>& runs) {
  const std::vector<const KeptRun*> order = runs_to_undo(runs);
  return order.empty() ? nullptr : order.front();
}

// The run that --redo would put back next: the one undone last.
const KeptRun* next_to_redo(const std::vector<KeptRun>& runs) {
  const KeptRun* latest = nullptr;
  for (const KeptRun& run : runs) {
    if (!run.head.holds_before &&
        (latest == nullptr || run.head.turned > latest->head.turned)) {
      latest = &run;
    }
  }
  return latest;
}

// Whether the league's reports are still those that the --undo of `run`
// left, as far as its first report tells: a run after the undo replaced
// them.
bool still_redoable(LeagueFiles& files, const KeptRun& run) {
  KeptList list;
  ReportState now;
  if (!read_generation_list(files, run.generation, list) ||
      list.entries.empty() ||
      !report_state_now(files, list.entries.front().name, now)) {
    return false;
  }
  const std::vector<ReportState>& states = list.entries.front().league_states;
  return std::find(states.begin(), states.end(), now) != states.end();
}

// What a next --undo and --redo would do, once `runs` are as they are now.
std::string what_comes_next(LeagueFiles& files,
                            const std::vector<KeptRun>& runs) {
  const KeptRun* undo = next_to_undo(runs);
  const KeptRun* redo = next_to_redo(runs);
  if (redo != nullptr && !still_redoable(files, *redo)) redo = nullptr;
  return swap_next(
      undo != nullptr ? run_named(undo->generation, undo->head) : "",
      redo != nullptr ? run_named(redo->generation, redo->head) : "");
}

std::string done_message(LeagueFiles& files, const Plan& plan,
                         const Generation& generation,
                         std::vector<KeptRun>& runs) {
  for (KeptRun& run : runs) {
    if (run.generation.folder == generation.folder) {
      run.head.holds_before = plan.list.holds_before;
      run.head.turned = plan.list.turned;
    }
  }
  return swap_done(plan.swaps.size(), reports_made(plan),
                   run_named(generation, plan.list), !plan.list.holds_before) +
         "\n" + what_comes_next(files, runs);
}

SwapStop swap(LeagueFiles& files, const Generation& generation,
              const Plan& plan) {
  if (SwapStop stop = keep_league_reports(files, generation, plan);
      !stop.empty()) {
    return stop;
  }
  bool changed_any = false;
  if (SwapStop stop =
          put_back(files, generation, plan, Planned::kJustNow, changed_any);
      !stop.empty()) {
    // Nothing changed: the league is as it was, and no plan is left.
    if (!changed_any) {
      remove_tree(file_path(generation.undo_folder()), files);
      FileReplacer::sync_folder_entries(file_path(generation.folder), files);
    }
    return stop;
  }
  return finish_plan(files, generation, plan);
}

// A swap that was stopped: its plan is carried out to its end.
std::string finish_stopped_swap(LeagueFiles& files,
                                const Generation& generation) {
  std::string bytes;
  Plan plan;
  if (is_symbolic_link(files, file_path(generation.undo_plan())) ||
      files.read(generation.undo_plan(), bytes) != OpenResult::kOpened ||
      !read_plan(bytes, plan) || plan.swaps.empty()) {
    return undo_list_unreadable(generation.undo_plan());
  }
  std::set<std::string> reports;
  if (SwapStop stop = league_report_names(files, reports); !stop.empty()) {
    return stop;
  }
  if (SwapStop stop = check_names(files, generation, plan.list, reports);
      !stop.empty()) {
    return stop;
  }
  bool changed_any = false;
  if (SwapStop stop =
          put_back(files, generation, plan, Planned::kBeforeAStop, changed_any);
      !stop.empty()) {
    return stop;
  }
  if (SwapStop stop = finish_plan(files, generation, plan); !stop.empty()) {
    return stop;
  }
  std::vector<KeptRun> runs;
  if (SwapStop stop = read_heads(files, runs); !stop.empty()) return stop;
  return swap_finished_after_stop() +
         done_message(files, plan, generation, runs);
}

// Plans the swap of `run`: a damaged list or a name that is no report of
// the league stops it.
SwapStop plan_swap(LeagueFiles& files, const KeptRun& run,
                   const std::set<std::string>& reports, std::uint64_t turn,
                   Plan& plan, bool& replaced_nothing) {
  KeptList list;
  if (!read_generation_list(files, run.generation, list)) {
    return undo_list_unreadable(run.generation.list_file());
  }
  if (SwapStop stop = check_names(files, run.generation, list, reports);
      !stop.empty()) {
    return stop;
  }
  return make_plan(files, run.generation, list, turn, plan, replaced_nothing);
}

std::string swap_in_folder(LeagueFiles& files, Direction direction) {
  if (history_folder_is_blocked(files)) return kept_folder_not_a_folder();
  Generation stopped;
  if (unfinished_swap(files, stopped)) {
    return finish_stopped_swap(files, stopped);
  }
  settle_killed_run(files);
  std::vector<KeptRun> runs;
  if (SwapStop stop = read_heads(files, runs); !stop.empty()) return stop;
  if (runs.empty()) return undo_nothing_kept();
  std::set<std::string> reports;
  if (SwapStop stop = league_report_names(files, reports); !stop.empty()) {
    return stop;
  }
  std::uint64_t turn = 1;
  for (const KeptRun& run : runs) turn = std::max(turn, run.head.latest() + 1);
  Plan plan;
  bool replaced_nothing = false;
  if (direction == Direction::kRedo) {
    const KeptRun* run = next_to_redo(runs);
    if (run == nullptr) return nothing_to_redo();
    if (SwapStop stop =
            plan_swap(files, *run, reports, turn, plan, replaced_nothing);
        !stop.empty()) {
      return replaced_nothing ? nothing_to_redo() : stop;
    }
    const Generation generation = run->generation;
    if (SwapStop stop = swap(files, generation, plan); !stop.empty()) {
      return stop;
    }
    return done_message(files, plan, generation, runs);
  }
  // The last run not undone; one that put no report in place (stopped at
  // its first team, or killed before) is passed over.
  std::string nothing;
  for (const KeptRun* run : runs_to_undo(runs)) {
    SwapStop stop =
        plan_swap(files, *run, reports, turn, plan, replaced_nothing);
    if (replaced_nothing) {
      if (nothing.empty()) nothing = stop;
      continue;
    }
    if (!stop.empty()) return stop;
    const Generation generation = run->generation;
    if (SwapStop failed = swap(files, generation, plan); !failed.empty()) {
      return failed;
    }
    return done_message(files, plan, generation, runs);
  }
  // What is left replaced nothing: where runs are undone, --undo has gone
  // as far back as it can.
  if (next_to_redo(runs) != nullptr) return nothing_older_kept();
  return nothing.empty() ? undo_nothing_kept() : nothing;
}

std::string locked_swap(LeagueFiles& files, Direction direction) {
  // The run's own lock: no run and no other --undo meanwhile.
  RunLock lock(files, say_that_it_waits);
  if (lock.failure() != LockFailure::kNone) {
    return lock_refused(lock.failure());
  }
  return swap_in_folder(files, direction);
}

[[noreturn]] void swap_valuation(Direction direction) {
  install_interruption_handling();
  end_tool(
      [direction] {
        DiskFiles files;
        std::cout << locked_swap(files, direction);
        return 1;
      },
      {.pauses = true});
  // A pausing ending does not come back.
  std::abort();
}

std::string history_line(const KeptRun& run, bool current) {
  std::string line = "run " + std::to_string(run.generation.number) + ", " +
                     run.head.time_shown + ": ";
  const std::size_t reports = run.head.entries.size();
  line += std::to_string(reports) +
          (reports == 1 ? " report replaced" : " reports replaced");
  const std::size_t notes = run.head.notes_dropped();
  if (notes > 0) {
    line += ", " + std::to_string(notes) +
            (notes == 1 ? " note not carried over" : " notes not carried over");
  }
  if (!run.head.holds_before) line += "; undone";
  if (current) line += "; the league's reports are from this run";
  return line;
}

}  // namespace

std::string undo_league(LeagueFiles& files) {
  return locked_swap(files, Direction::kUndo);
}

std::string redo_league(LeagueFiles& files) {
  return locked_swap(files, Direction::kRedo);
}

std::string league_history(LeagueFiles& files) {
  RunLock lock(files, say_that_it_waits);
  if (lock.failure() != LockFailure::kNone) {
    return lock_refused(lock.failure());
  }
  if (history_folder_is_blocked(files)) return kept_folder_not_a_folder();
  Generation stopped;
  if (!unfinished_swap(files, stopped)) settle_killed_run(files);
  std::vector<KeptRun> runs;
  for (const Generation& generation : list_generations(files)) {
    if (files.entry_kind(generation.list_file()) == EntryKind::kNone) continue;
    KeptRun run{generation, {}};
    // Whole, for the counts of reports and notes.
    if (!read_generation_list(files, generation, run.head)) {
      return undo_list_unreadable(generation.list_file());
    }
    runs.push_back(std::move(run));
  }
  if (runs.empty()) return history_empty();
  const KeptRun* current = next_to_undo(runs);
  std::string text = history_heading(runs.size());
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    text += "\n" + history_line(*run, &*run == current);
  }
  if (current == nullptr) {
    text += "\n" + history_before_all(
                       run_named(runs.front().generation, runs.front().head));
  }
  return text + "\n" + what_comes_next(files, runs);
}

void undo_valuation() { swap_valuation(Direction::kUndo); }

void redo_valuation() { swap_valuation(Direction::kRedo); }

int show_history() {
  return end_tool(
      [] {
        DiskFiles files;
        const std::string text = league_history(files);
        std::cout << text << "\n";
        return text.starts_with("ERROR!!") ? 1 : 0;
      },
      {.pauses = has_console_of_its_own(), .lines_ended = true});
}

}  // namespace league
