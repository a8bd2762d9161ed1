// Byte classes of ASCII text, for every floor: it includes nothing of the
// project, so the disk's code may use it too.
#ifndef LEAGUE_TEXTFILE_ASCII_H_
#define LEAGUE_TEXTFILE_ASCII_H_

namespace league {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace league

#endif  // LEAGUE_TEXTFILE_ASCII_H_
