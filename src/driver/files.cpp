// What the POSIX and the Windows file code share: the stream side of an
// input file, the temporary names, links and the leftovers of killed runs.
#include "driver/files.h"

#include <algorithm>
#include <system_error>

namespace league {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryPrefix = "~league-";
constexpr std::string_view kTemporarySuffix = ".tmp";

// How many links are followed from a report to the file it stands for, as
// many as a POSIX system follows itself.
constexpr int kMaxLinksFollowed = 40;

// The file that `path` stands for once every symbolic link on the way is
// followed; `path` itself when it is no link or cannot be read as one.
fs::path resolve_links(fs::path path) {
  for (int hop = 0; hop < kMaxLinksFollowed; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(path, error)) return path;
    const fs::path link = fs::read_symlink(path, error);
    if (error) return path;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return path;
}

// "INFO_sub/" for "INFO_sub/x": the folder part of a league name, as written.
std::string_view folder_prefix(std::string_view name) {
  const std::size_t folder_end = name.find_last_of("/\\");
  return folder_end == std::string_view::npos ? std::string_view()
                                              : name.substr(0, folder_end + 1);
}

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

InputFile::~InputFile() { close(); }

OpenResult InputFile::open(const std::string& name) {
  close();
  failed_ = false;
  ended_ = false;
  // A name with a NUL byte would be cut there and open another file.
  if (name.empty() || name.find('\0') != std::string::npos) {
    return OpenResult::kMissing;
  }
  return open_regular(name, handle_);
}

InputFile::int_type InputFile::underflow() {
  if (gptr() != nullptr && gptr() < egptr()) {
    return traits_type::to_int_type(*gptr());
  }
  if (xsgetn(&one_, 1) != 1) return traits_type::eof();
  setg(&one_, &one_, &one_ + 1);
  return traits_type::to_int_type(one_);
}

std::streamsize InputFile::xsgetn(char* into, std::streamsize count) {
  std::streamsize delivered = 0;
  // A character that underflow() made available comes first.
  if (gptr() != nullptr && gptr() < egptr() && count > 0) {
    into[delivered++] = *gptr();
    setg(nullptr, nullptr, nullptr);
  }
  while (delivered < count && !ended_) {
    const std::int64_t got = read_some(
        handle_, into + delivered, static_cast<std::size_t>(count - delivered));
    if (got <= 0) {
      ended_ = true;
      failed_ = got < 0;
      break;
    }
    delivered += static_cast<std::streamsize>(got);
  }
  return delivered;
}

OpenResult read_whole_file(const std::string& name, std::string& bytes) {
  bytes.clear();
  return read_file(name, [&bytes](std::istream& in) {
    char chunk[8192];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
      bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
  });
}

bool is_temporary_name(std::string_view name) {
  if (name.size() <= kTemporaryPrefix.size() + kTemporarySuffix.size() ||
      name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix ||
      name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix) {
    return false;
  }
  const std::string_view number = name.substr(
      kTemporaryPrefix.size(),
      name.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
  return std::all_of(number.begin(), number.end(), is_digit);
}

std::string temporary_name(std::uint64_t number) {
  std::string name(kTemporaryPrefix);
  name += std::to_string(number);
  name += kTemporarySuffix;
  return name;
}

FileReplacer::~FileReplacer() { sync_folders(); }

bool FileReplacer::replace(const std::string& target, std::string_view bytes) {
  const fs::path resolved = resolve_links(file_path(target));
  league_folder_ = folder_prefix(target);
  if (!replace_resolved(resolved, bytes)) return false;
  const fs::path folder = resolved.parent_path();
  if (std::find(folders_to_sync_.begin(), folders_to_sync_.end(), folder) ==
      folders_to_sync_.end()) {
    folders_to_sync_.push_back(folder);
  }
  return true;
}

fs::path FileReplacer::next_temporary(const fs::path& folder) {
  // The name that the temporary file would have as a league name; a roster
  // or report of that name is never taken.
  std::uint64_t number = next_number_++;
  while (in_use_(league_folder_ + temporary_name(number))) {
    number = next_number_++;
  }
  return folder / temporary_name(number);
}

}  // namespace league
