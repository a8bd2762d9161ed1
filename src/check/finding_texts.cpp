/*
 * Turns what the readers and the checker noticed into findings: a kind, a severity and an English
 * sentence. A switch on the notice's kind does this for the readers' notices and hands the
 * sentences that depend on several fields to small helpers; the functions at the end word the
 * checker's own findings in the same form. Nothing here reads a file or keeps state, so each
 * result depends on the arguments alone. The fields of a notice change their meaning with its
 * kind: the same one may hold a column, a count written as text or a whole message.
 */
#include "check/finding_texts.h"

#include "inputs/roster.h"
#include "inputs/value_settings.h"
#include "messages/messages.h"
#include "report/info_report.h"
#include "textfile/text_file.h"

namespace league {

namespace {

// Name, Inj and Sus have wordings of their own, because "has 0 there" would not tell what a
// missing one does to the players. Any other column gets that last wording.
std::string missing_column_text(const std::string& column) {
  std::string text = "the header has no column " + column + ": every player ";
  if (column == "Name") return text + "has a blank name";
  if (column == "Inj") return text + "counts as not injured";
  if (column == "Sus") return text + "counts as not suspended";
  return text + "has 0 there";
}

// For this kind `detail` is the number of lines after the byte and `extra` the number of notes on
// them, both as decimal text. With "3" and "2" the text says that the 3 lines after it are not
// read, and 2 notes there are lost.
std::string end_byte_text(const ReadNotice& notice) {
  // Compared as text, so zero must arrive as exactly "0". `notice_finding` makes the same
  // comparison to lower the severity to a note; the two tests have to agree, or a harmless ending
  // would be reported as an error.
  if (notice.detail == "0") {
    return "a byte of value 26 (Ctrl+Z) ends the file here, with only blanks "
           "after it";
  }
  // std::stoul throws on text that does not start with a number, so `detail` must hold one here.
  const std::size_t lines = std::stoul(notice.detail);
  std::string text =
      "a byte of value 26 (Ctrl+Z) ends the file here: " +
      std::string(lines == 1 ? "the line"
                             : "the " + std::to_string(lines) + " lines") +
      " after it " + (lines == 1 ? "is" : "are") + " not read";
  // The empty case has to be ruled out before std::stoul sees it, as that would throw. "0" is left
  // out too, so that the text never speaks of 0 lost notes.
  if (!notice.extra.empty() && notice.extra != "0") {
    text += ", and " + plural(std::stoul(notice.extra), "note") + " there " +
            (notice.extra == "1" ? "is" : "are") + " lost";
  }
  return text + ": remove the Ctrl+Z character";
}

// The sentence is put together in order: the two counts, the name that is probably missing
// (`third`), the column it belongs before (`detail`), the columns that hold words as a result
// (`extra`), then the consequence. Each of the three text fields may be empty, and its part is
// then left out or worded more vaguely.
std::string header_misses_text(const ReadNotice& notice) {
  // Both counts are unsigned: the player lines must have more words than the header has names, or
  // the difference wraps round to a huge number. 21 words under 20 names give 1, the singular
  // wording below.
  const std::size_t missing = notice.words - notice.names;
  std::string text = "the header names " + plural(notice.names, "column") +
                     " but the player lines have " +
                     std::to_string(notice.words) + " words: ";
  if (missing == 1) {
    text += notice.third.empty()
                ? "a column name is probably missing"
                : "a column name, probably " + notice.third + ", is missing";
  } else {
    // With several names missing, `third` can only be one of them, hence "among them" and not
    // "probably".
    text += std::to_string(missing) + " column names are probably missing";
    if (!notice.third.empty()) text += ", " + notice.third + " among them";
  }
  if (!notice.detail.empty()) text += " before " + notice.detail;
  if (!notice.extra.empty()) {
    text += ", whose cells hold words (" + notice.extra + ")";
  }
  // Chooses between two consequences: wrong injuries and suspensions only, or every player valued
  // wrong. The severity does not follow this choice: `notice_finding` makes both an error, since
  // either way the run writes something wrong.
  if (notice.after_needed) {
    return text +
           ": the run reads each column after it from the cells before its "
           "own, Inj and Sus among them, so players may be shown injured or "
           "suspended wrongly; add the missing name to the header";
  }
  return text +
         ": the run reads each word as the column named at its place, so "
         "every player is valued wrong; add the missing name to the header";
}

// The endings are tried from the one that overrides the others: lines too short to count at all,
// then cells missing at the end, then a harmless shift, then a shift that changes values. Changing
// the order would describe shifted cells on lines that the run skips whole.
std::string lines_miss_text(const ReadNotice& notice) {
  std::string text = "the player lines have " + std::to_string(notice.words) +
                     " words where the header names " +
                     plural(notice.names, "column") + ": ";
  text += notice.detail.empty() ? "a column is probably missing from them"
                                : "the cells under " + notice.detail +
                                      " are probably missing from them";
  // Below this number of words no line is read as a player, so where the cells moved no longer
  // matters. The 19 in the sentence is written out, here and for `kNotAPlayerLine`, and does not
  // follow the constant by itself.
  if (notice.words < kMinPlayerTokens) {
    return text +
           ", and a player line needs at least 19 words: the run skips every "
           "one of them, so those players get no report line; put the "
           "column back in every line";
  }
  // Starts a new sentence instead of extending `text`, because here `detail` is the first of
  // several missing columns and not the only one. The condition is the one under which
  // `missing_cells_severity` gives a warning, so the doubt in the words and the severity go
  // together.
  if (notice.third == "end" && !notice.affects_values) {
    return "the player lines have " + std::to_string(notice.words) +
           " words where the header names " + plural(notice.names, "column") +
           ": the cells of " + notice.detail +
           " and the columns after it are probably missing from them, which "
           "the run does not use; but if a column was deleted from the "
           "middle of each line, every later cell is read one column to the "
           "left: put the cells back, or take the names out of the header";
  }
  if (!notice.affects_values) {
    return text +
           ", which moves only columns that the run does not use, so nothing "
           "it writes is wrong; put the cells back, or take the names out of "
           "the header";
  }
  // Only notices that affect values get this far, so this wording always goes with an error.
  text += ", and the run reads each later cell one column to the left";
  if (!notice.extra.empty()) text += " (" + notice.extra + ")";
  return text +
         ": put the column back in every line, or take its name out of the "
         "header";
}

// What a line too short to be a player line probably lacks.
std::string blank_cell_hint(const ReadNotice& notice) {
  // The most exact hint comes first: `extra` names the blank cell's column when it is known.
  // Otherwise `third` may carry a marker saying only that some cell is blank. With neither, the
  // hint is empty and the caller's sentence ends without one.
  if (!notice.extra.empty()) {
    return "; the cell under " + notice.extra +
           " is probably blank: type 0 in it";
  }
  if (notice.third == kSomeCellBlank) {
    return "; a cell is probably blank: type 0 in every empty cell";
  }
  return {};
}

// `detail` is the whole name with its blank and `third` the word that the run takes for the note.
std::string blank_in_report_name_text(const ReadNotice& notice) {
  // Cuts at the first blank: "A B" gives "A". Without a blank, find returns npos and the whole
  // name is kept.
  const std::string first = notice.detail.substr(0, notice.detail.find(' '));
  std::string text = "the name " + notice.detail +
                     " holds a blank: the run reads " + first +
                     " as the name and " + notice.third + " as the note";
  if (!notice.extra.empty())
    text += ", and the note " + notice.extra + " is lost";
  return text + ": join the words with _, here and in the roster";
}

// Cells missing only where the run reads nothing it uses are harmless; the
// last cells missing may also be a column deleted from the middle.
Severity missing_cells_severity(const ReadNotice& notice) {
  // Tested first, so that cells missing at the end are an error too when the run uses them. The
  // texts for `kLinesMissAColumn` and `kBlankCell` branch on the same two fields; a change here
  // has to be made there as well.
  if (notice.affects_values) return Severity::kError;
  return notice.third == "end" ? Severity::kWarning : Severity::kNote;
}

}  // namespace

// The text of a stop message for a finding: without its "ERROR!! ".
std::string error_text(const std::string& message) {
  constexpr std::string_view kPrefix = "ERROR!! ";
  // Only a prefix at the very start is cut; a message without it comes back unchanged.
  return message.starts_with(kPrefix) ? message.substr(kPrefix.size())
                                      : message;
}

// Only adds an "s", so it fits words with a regular plural. 0 takes the plural: "0 notes", "1
// note", "2 notes".
std::string plural(std::size_t count, const std::string& word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// `using enum` lets the results name a FindingKind without its scope. The cases keep the scope
// `NoticeKind::`, since the two enums share most of their names and a bare one would mean the
// finding's kind.
FindingText notice_finding(const ReadNotice& notice) {
  using enum FindingKind;
  // Short for the field that nearly every case quotes. What it holds depends on the kind: a
  // column, a player, a key, a count as text or a finished message.
  const std::string& d = notice.detail;
  // A word where the run reads a column it uses gives wrong values.
  const Severity by_values =
      notice.affects_values ? Severity::kError : Severity::kWarning;
  // There is no default case, so that a compiler warning about unhandled enum values can point out
  // a notice kind added without a text.
  switch (notice.kind) {
    case NoticeKind::kByteOrderMark:
      return {kByteOrderMark, Severity::kNote,
              "the file starts with a UTF-8 byte-order mark, which is skipped"};
    case NoticeKind::kEndOfInputByte:
      // What follows it is lost, unless it is blanks only.
      return {kEndOfInputByte, d == "0" ? Severity::kNote : Severity::kError,
              end_byte_text(notice)};
    case NoticeKind::kLongLine:
      return {kLongLine, Severity::kWarning,
              "the line is longer than " + std::to_string(kLinePieceMax - 1) +
                  " characters and is read in pieces, each taken as a line "
                  "of its own"};
    // A warning and not an error, although the player is lost: the run drops him but writes
    // nothing false about the others.
    case NoticeKind::kLongPlayerLine:
      return {kLongPlayerLine, Severity::kWarning,
              "the line of the player " + d + " is longer than " +
                  std::to_string(kLinePieceMax - 1) +
                  " characters and is read in pieces, none of them a player "
                  "line: " +
                  d +
                  " is skipped and gets no report line; remove the blanks "
                  "that make the line long"};
    // A missing column weighs by its use: an error when the run takes values from it, otherwise a
    // warning.
    case NoticeKind::kMissingColumn:
      return {kMissingColumn, by_values, missing_column_text(d)};
    case NoticeKind::kUnknownColumn:
      return {kUnknownColumn, Severity::kWarning,
              "the tool knows no column " + d + ": it is ignored"};
    case NoticeKind::kRepeatedColumn:
      return {kRepeatedColumn, Severity::kWarning,
              "the column " + d + " is named twice: the rightmost one counts"};
    case NoticeKind::kColumnPastLimit:
      return {kColumnPastLimit, Severity::kWarning,
              "only 31 columns are read: " + d +
                  " and the columns after it are ignored"};
    case NoticeKind::kNoKnownColumn:
      // "player" is a marker here and not a column's name: the first line was itself a player
      // line. The header is then absent rather than misspelt, and the remedy differs.
      if (d == "player") {
        return {kNoKnownColumn, Severity::kError,
                "the first line is a player line, not the header: the run "
                "finds no column it knows there, so every player has a blank "
                "name and 0 in every column; put the header and the rule of "
                "dashes back above the players"};
      }
      return {kNoKnownColumn, Severity::kError,
              "the header names no column the tool knows: every player has a "
              "blank name and 0 in every column; write the column names of "
              "the guide's section 4 on the first line"};
    case NoticeKind::kHeaderMissesAName:
      return {kHeaderMissesAName, Severity::kError, header_misses_text(notice)};
    case NoticeKind::kWordsPastLastName:
      // Nothing the run reads is moved by them.
      return {kWordsPastLastName, Severity::kNote,
              "the player lines have " + std::to_string(notice.words) +
                  " words but the header names only " +
                  plural(notice.names, "column") +
                  ": the words after the last named column, " + d +
                  ", are ignored; name their columns in the header, or "
                  "remove them"};
    // Severity and text are worked out apart from each other, from the same `affects_values` and
    // `third`.
    case NoticeKind::kLinesMissAColumn:
      return {kLinesMissAColumn, missing_cells_severity(notice),
              lines_miss_text(notice)};
    case NoticeKind::kWordsInNumberColumn:
      return {kWordsInNumberColumn, Severity::kError,
              "the cells under " + d + " hold words in most player lines (" +
                  notice.extra +
                  "), which the run reads as 0: put the header's names in "
                  "the order of the columns, or numbers in the cells"};
    // `d` is the number of skipped lines as text. `plural` would not do here, as the verb changes
    // with the number too: "1 line is", "2 lines are".
    case NoticeKind::kNoPlayerLine:
      return {kNoPlayerLine, Severity::kError,
              "no line of this roster is a player line (" +
                  (d == "1" ? std::string("1 line is") : d + " lines are") +
                  " skipped, see there): the team's report lists no player, "
                  "and the notes of its players are lost"};
    case NoticeKind::kNotAPlayerLine:
      return {kNotAPlayerLine, Severity::kWarning,
              "not a player line: it has " + d +
                  " words where a player line needs at least 19, and is "
                  "skipped" +
                  blank_cell_hint(notice)};
    case NoticeKind::kBlankCell:
      // The condition for a warning in `missing_cells_severity`. The last cells seem to be
      // missing, which costs nothing, but a blank cell further left would give the same word
      // count, so the text names both possibilities.
      if (notice.third == "end" && !notice.affects_values) {
        return {kBlankCell, missing_cells_severity(notice),
                "this line has fewer words than the header has names: its "
                "cells from " +
                    d +
                    " on are probably missing, which the run does not use; "
                    "but if a cell before them is blank, the run reads each "
                    "later cell one column to the left: type 0 in an empty "
                    "cell"};
      }
      // An error when the shift reaches cells that the run uses, otherwise a note. `d` is empty
      // when the blank cell could not be told; the text then names no column.
      return {kBlankCell, missing_cells_severity(notice),
              "this line has fewer words than the header has names: " +
                  (d.empty() ? std::string("a cell is blank")
                             : "the cell under " + d + " is probably blank") +
                  ", and the run reads each later cell one column to the "
                  "left" +
                  (notice.extra.empty() ? "" : " (" + notice.extra + ")") +
                  ": type 0 in an empty cell"};
    // The opposite of a blank cell: a name of two words adds a word to the line, so its second
    // word takes the place of the next column and everything after it moves right.
    case NoticeKind::kBlankInName:
      return {kBlankInName, Severity::kError,
              "the name " + d +
                  " holds a blank: the run takes its first word as the name "
                  "and reads each later cell one column to the right" +
                  (notice.extra.empty() ? "" : " (" + notice.extra + ")") +
                  ": join the words with _"};
    case NoticeKind::kExtraWords:
      // `by_values` is an error inside this branch and a warning after it. A word in a number's
      // place shows that the surplus word stands early in the line; without that sign the surplus
      // is taken to be at the end, where it is ignored.
      if (notice.affects_values) {
        return {kExtraWords, by_values,
                "this line has more words than the header has names, and "
                "the cell under " +
                    d + " holds a word (" + notice.extra +
                    "): a word too many before it (a name of two words?) "
                    "moves each later cell one column to the right; remove "
                    "the word, or join the name's words with _"};
      }
      return {kExtraWords, by_values,
              "this line has more words than the header has names: the "
              "last ones are ignored"};
    // `d` is a number of lines here, not a player's name, and "from here on" fits only when the
    // finding is placed on the first line past the limit.
    case NoticeKind::kPlayerPastLimit:
      return {kPlayerPastLimit, Severity::kWarning,
              d + " more player lines from here on: only " +
                  std::to_string(kMaxPlayers) +
                  " players are valued, the rest get no report line"};
    // Two notice kinds become one finding kind, since both stop the run. `d` is already the full
    // message, so nothing is added round it.
    case NoticeKind::kNumberOutOfRange:
    case NoticeKind::kNumberWithSeparator:
      // The run stops at it: its message, as a stop is worded.
      return {kStop, Severity::kError, error_text(d)};
    // `words` counts the missing keys and `d` lists them; the count only chooses between singular
    // and plural.
    case NoticeKind::kKeyMissing:
      return {
          kKeyMissing, Severity::kError,
          (notice.words > 1
               ? "there are no lines for the keys " + d + ": each counts as 0"
               : "there is no line for the key " + d + ": it counts as 0") +
              "; add the lines, with their numbers (the guide's section "
              "5 has a whole file to copy)"};
    // As grave as a missing key, because the key counts as 0 in both cases.
    case NoticeKind::kKeyWithoutNumber:
      return {kKeyWithoutNumber, Severity::kError,
              "the key " + d +
                  " has no number after it: the line changes nothing, and "
                  "the key counts as 0; put the number after the key"};
    // For keys the later line wins; for rows of the table (`kRepeatedRow`) it is the first. The
    // two texts must not be made alike.
    case NoticeKind::kKeyRepeated:
      return {kKeyRepeated, Severity::kWarning,
              "the key " + d + " is given again: this later line counts"};
    case NoticeKind::kUnknownKeyLine:
      return {kUnknownKeyLine, Severity::kWarning,
              d + " is no key the tool knows: the line is ignored"};
    case NoticeKind::kNoValuesLine:
      return {kNoValuesLine, Severity::kWarning,
              "no VALUES line among the " + std::to_string(kMaxKeyLines) +
                  " lines of keys: this line and the next are taken as the "
                  "table's header"};
    case NoticeKind::kShortRow:
      return {kShortRow, Severity::kWarning,
              "a value row needs six numbers and this line begins with " + d +
                  ": it is ignored"};
    case NoticeKind::kRepeatedRow:
      return {kRepeatedRow, Severity::kWarning,
              "a second row for main skill " + d + ": only the first counts"};
    case NoticeKind::kRowPastLimit:
      return {kRowPastLimit, Severity::kWarning,
              d + " more rows from here on: only " +
                  std::to_string(kMaxValueRows) + " rows are read"};
    case NoticeKind::kHeaderIsAPlayerLine:
      return {kHeaderIsAPlayerLine, Severity::kWarning,
              "this line is always skipped, and it is a player line: keep "
              "the header and the rule of dashes above the players"};
    case NoticeKind::kNotANoteLine:
      // When the lost note could be made out it is quoted, so that the official can type it in
      // again. Otherwise the text only says that a note here would be lost.
      if (!notice.extra.empty()) {
        return {kNotANoteLine, Severity::kWarning,
                "not read for its note: it has " + d +
                    " words where a report line has 11, since its cells ran "
                    "together: the note " +
                    notice.extra + " is lost"};
      }
      return {kNotANoteLine, Severity::kWarning,
              "not read for its note: it has " + d +
                  " words where a report line has 11 (its cells ran "
                  "together, or the note is missing), so a note here is "
                  "lost"};
    // `d` holds the words that are dropped, not the one that is kept.
    case NoticeKind::kSeveralWordsInNote:
      return {kSeveralWordsInNote, Severity::kWarning,
              "the note has several words and only the first is kept: join "
              "them with _ (dropped: " +
                  d + ")"};
    // This kind and the next are errors where other lost notes are warnings: the run does not
    // merely drop the note but takes a word from another cell as the note.
    case NoticeKind::kBlankInReportName:
      return {kBlankInReportName, Severity::kError,
              blank_in_report_name_text(notice)};
    case NoticeKind::kSplitReportCell:
      return {kSplitReportCell, Severity::kError,
              "a blank splits one of this line's cells, so that the run "
              "reads " +
                  notice.third + " as the note" +
                  (notice.extra.empty()
                       ? std::string()
                       : ", and the note " + notice.extra + " is lost") +
                  ": remove the blank"};
    case NoticeKind::kNotePastLimit:
      return {kNotePastLimit, Severity::kWarning,
              d + " more report lines from here on: only " +
                  std::to_string(kMaxNotes) +
                  " notes are read back, the rest are lost"};
  }
  // Each case above returns, so only a kind without a case comes here. It still gives a finding,
  // with the bare detail as its text, instead of running off the end of the function.
  return {kStop, Severity::kWarning, d};
}

namespace {

// How many of `of` fall and rise, as in 36 of 55 values fall; empty for
// none.
std::string moved(std::size_t fall, std::size_t rise, std::size_t of,
                  const std::string& what) {
  // Shared by the three wordings, but said only once when values move both ways: 36 falling and 4
  // rising of 55 give "36 of 55 values fall and 4 rise".
  const std::string all = " of " + std::to_string(of) + " " + what;
  if (fall > 0 && rise > 0) {
    return std::to_string(fall) + all + " fall and " + std::to_string(rise) +
           " rise";
  }
  if (fall > 0) return std::to_string(fall) + all + " fall";
  if (rise > 0) return std::to_string(rise) + all + " rise";
  // The empty text is what makes `part` in `effect_text` leave this piece out.
  return {};
}

// Joins up to three pieces with commas: values, wages, and players newly valued by the setting.
// With 36 of 55 values falling, no wage moving and 2 players newly valued it gives "36 of 55
// values fall, 2 of 55 players take their values from it".
std::string effect_text(const SettingEffect& effect) {
  std::string text;
  const auto part = [&text](const std::string& more) {
    // Has to come before the comma is added, or a piece that says nothing would leave a stray ", "
    // behind.
    if (more.empty()) return;
    if (!text.empty()) text += ", ";
    text += more;
  };
  part(moved(effect.values_fall, effect.values_rise, effect.players, "values"));
  part(moved(effect.wages_fall, effect.wages_rise, effect.players, "wages"));
  if (effect.newly_valued > 0) {
    part(std::to_string(effect.newly_valued) + " of " +
         std::to_string(effect.players) + " players take their values from it");
  }
  // A change without any effect is still told, so the sentence after the colon is never empty.
  return text.empty() ? "no value or wage of the league changes" : text;
}

}  // namespace

// The text has two halves round a colon: what changed since the run at `run_time`, and what that
// does to the league.
FindingText setting_changed_finding(const SettingChange& change,
                                    const SettingEffect& effect,
                                    const std::string& run_time) {
  const std::string since = " since the last run (" + run_time + ")";
  std::string text;
  // Only a row of the table can be new or gone. "added" and "removed" are compared as exact text,
  // and any other `how` falls through to the general wording.
  if (change.is_row() && change.how == "added") {
    text = change.what + " is new" + since;
  } else if (change.is_row() && change.how == "removed") {
    text = change.what + " is gone" + since;
  } else {
    // `how` is put into the sentence as it is, so it has to read as a phrase after the comma.
    text = change.what + " changed" + since + ", " + change.how;
  }
  // A change may be meant: the checker cannot tell, and nothing is lost.
  return {FindingKind::kSettingChanged, Severity::kNote,
          text + ": " + effect_text(effect)};
}

// A warning, since the run does complete and writes nothing wrong; it merely has nothing to do.
// This function and those below only word a finding: the caller has already established that it
// applies.
FindingText empty_team_list_finding() {
  return {FindingKind::kEmptyTeamList, Severity::kWarning,
          kTeamListFile +
              " names no team: the run values nothing and writes no report"};
}

// The name is copied into a std::string because `+` does not join a string_view to text before
// C++26. The result owns its text, so the view need only last for the call.
FindingText not_a_windows_name_finding(std::string_view name) {
  return {FindingKind::kNotAWindowsName, Severity::kWarning,
          std::string(name) + " cannot be a file name on Windows"};
}

FindingText listed_again_finding(std::string_view name) {
  return {FindingKind::kListedAgain, Severity::kWarning,
          std::string(name) +
              " is listed again: this team is valued twice, the second time "
              "with the first time's report as its previous one"};
}

// `name` comes first in the sentence and `other` second; the finding holds no other trace of which
// one was met first.
FindingText capitals_finding(std::string_view name, std::string_view other) {
  return {FindingKind::kCapitals, Severity::kWarning,
          std::string(name) + " and " + std::string(other) +
              " differ only in capitals: on Windows they are one file"};
}

// Does not measure the name itself. The limit in the text is the width of the report's name cell,
// so a name of exactly that width is not meant.
FindingText long_name_finding(std::string_view name) {
  return {FindingKind::kLongName, Severity::kNote,
          "the name " + std::string(name) + " is longer than " +
              std::to_string(kNameCellWidth) +
              " characters: its report line shifts, and with an age of three "
              "digits its note is lost"};
}

// `first_line` is the line of the earlier mention. The text quotes it because the finding belongs
// to the later one, and the official needs both to compare them.
FindingText named_again_finding(std::string_view name, std::size_t first_line) {
  return {FindingKind::kNamedAgain, Severity::kWarning,
          "the player " + std::string(name) +
              " is named again (first on line " + std::to_string(first_line) +
              "): the notes of both run together"};
}

}  // namespace league
