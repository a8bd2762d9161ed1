#include "pipeline/notes_at_risk.h"

#include <algorithm>
#include <string_view>

namespace league {

namespace {

bool holds_a_note(const ReadNotice& notice) {
  return !notice.extra.empty() && notice.extra != kNoNote;
}

// The lines whose name or a cell holds a blank: their records hold another
// cell as the note, and their own note is counted by its notice.
std::vector<std::size_t> misread_lines(const ReadNotices& notices) {
  std::vector<std::size_t> lines;
  for (const ReadNotice& notice : notices) {
    if (notice.kind == NoticeKind::kBlankInReportName ||
        notice.kind == NoticeKind::kSplitReportCell) {
      lines.push_back(notice.line);
    }
  }
  return lines;
}

std::size_t count_of(const ReadNotice& notice) {
  return static_cast<std::size_t>(
      std::strtoull(notice.extra.c_str(), nullptr, 10));
}

}  // namespace

NotesAtRisk notes_at_risk(const std::vector<PlayerRecord>& players,
                          const std::vector<InfoRecord>& notes,
                          const ReadNotices& notices,
                          std::vector<std::size_t>* gone) {
  std::vector<std::string_view> names;
  names.reserve(players.size());
  for (const PlayerRecord& player : players) names.push_back(player.name);
  std::sort(names.begin(), names.end());
  const std::vector<std::size_t> misread = misread_lines(notices);
  const auto is_misread = [&misread](std::size_t line) {
    return std::find(misread.begin(), misread.end(), line) != misread.end();
  };

  NotesAtRisk risk;
  std::vector<std::size_t> gone_lines;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const InfoRecord& note = notes[i];
    if (note.information == kNoNote || is_misread(note.line)) continue;
    ++risk.notes;
    if (std::binary_search(names.begin(), names.end(), note.name)) continue;
    ++risk.gone;
    gone_lines.push_back(note.line);
    if (gone != nullptr) gone->push_back(i);
  }
  for (const ReadNotice& notice : notices) {
    switch (notice.kind) {
      case NoticeKind::kNotANoteLine:
        if (holds_a_note(notice)) ++risk.unreadable;
        break;
      case NoticeKind::kHeaderIsAPlayerLine:
        if (holds_a_note(notice)) ++risk.skipped;
        break;
      case NoticeKind::kNotePastLimit:
        risk.past_limit += count_of(notice);
        break;
      case NoticeKind::kEndOfInputByte:
        risk.after_end += count_of(notice);
        break;
      case NoticeKind::kBlankInReportName:
      case NoticeKind::kSplitReportCell:
        if (holds_a_note(notice)) ++risk.blank_name;
        break;
      case NoticeKind::kSeveralWordsInNote:
        // A note of a player who is gone is counted once.
        if (std::find(gone_lines.begin(), gone_lines.end(), notice.line) ==
            gone_lines.end()) {
          ++risk.cut;
        }
        break;
      default:
        break;
    }
  }
  // The notes on lines the reader cannot take are notes of the report too.
  risk.notes += risk.dropped() - risk.gone;
  return risk;
}

}  // namespace league
