/*
 * Lists a ZIP archive held in memory and writes its voice lines to a folder, with one
 * implementation over ZVZipReader for Emscripten and one over libzip and zlib elsewhere. Both
 * extract in the same order: list the entries, test the stated sizes against the limits, then
 * read, check and write each voice line in turn. The name filter is applied in the limit test and
 * again in the extraction loop, so the two must go on using the same rule. The first failure ends
 * the extraction and leaves the lines already written in the folder.
 */
#include "net/zv_voice_pack_zip.hpp"

#include <cstdio>
#include <filesystem>
#include <memory>

#if defined(__EMSCRIPTEN__)
#include "net/zv_zip_reader.hpp"
#else
#include <zip.h>
#include <zlib.h>
#endif

namespace {

// The voice line's bytes written to folder/name; false when the file could
// not be written whole.
bool write_line(const std::string& folder, const std::string& name, const char* data, size_t size) {
    const std::string path = (std::filesystem::path(folder) / name).string();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    // The stream is closed even after a short write. Buffered bytes may reach the disk only in
    // fclose, so its result counts as much as that of fwrite.
    const bool ok = std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && ok;
}

// Every limit is checked on what the archive states before anything is
// written, then again on what is actually read.
bool within_limits(const std::vector<ZVZipEntry>& entries, const ZVZipLimits& limits) {
    int64_t total = 0;
    for (const ZVZipEntry& e : entries) {
        // Entries that are not voice lines are never extracted, so their size or encryption does
        // not reject the pack.
        if (!ZVVoicePackZip::voice_name(e.name)) continue;
        if (e.encrypted || e.size > limits.max_entry_bytes) return false;
        total += e.size;
        // Comparing after each addition, with each size already bounded, keeps the sum far from
        // overflow under the default limits. With those, 32 lines of 8 MiB make exactly 256 MiB
        // and pass; one more byte is too much.
        if (total > limits.max_total_bytes) return false;
    }
    return true;
}

#if !defined(__EMSCRIPTEN__)

// Owns the libzip handle. zip_discard closes it without trying to write changes back, on each way
// out of the callers.
struct Archive {
    zip_t* zip = nullptr;
    ~Archive() {
        if (zip) zip_discard(zip);
    }
};

// Closes one opened entry. It is declared inside the extraction loop, so it closes at the end of
// each pass and before the archive it belongs to.
struct Entry {
    zip_file_t* file = nullptr;
    ~Entry() {
        if (file) zip_fclose(file);
    }
};

// Opens the bytes without copying them; they must outlive the archive.
bool open(std::string_view bytes, const ZVZipLimits& limits, Archive& out) {
    if (bytes.empty() || static_cast<int64_t>(bytes.size()) > limits.max_archive_bytes) return false;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which still belongs to the caller.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return false;
    }
    out.zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!out.zip) {
        // zip_open_from_source takes over the source only when it succeeds; after a failure it
        // must be freed here or it leaks.
        zip_source_free(source);
        return false;
    }
    return true;
}
#endif

} // namespace

bool ZVVoicePackZip::voice_name(std::string_view name) {
    constexpr std::string_view EXT = ".ogg";
    // The whole name is 5 to 68 characters long, so ".ogg" alone is rejected. The extension test
    // that follows is case-sensitive and rejects "a.OGG".
    if (name.size() <= EXT.size() || name.size() > 64 + EXT.size()) return false;
    if (name.substr(name.size() - EXT.size()) != EXT) return false;
    for (char c : name.substr(0, name.size() - EXT.size())) {
        // With no slash, backslash, colon or dot admitted in the stem, joining the name to the
        // folder cannot lead outside it.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

#if defined(__EMSCRIPTEN__)
// A page has no libzip: the archive is read by ZVZipReader, which checks each
// entry's size and CRC as it reads it.
std::optional<std::vector<ZVZipEntry>> ZVVoicePackZip::list(std::string_view bytes,
                                                            const ZVZipLimits& limits) {
    if (bytes.empty() || static_cast<int64_t>(bytes.size()) > limits.max_archive_bytes) return std::nullopt;
    std::optional<std::vector<ZVZipReader::Item>> items = ZVZipReader::list(bytes, limits.max_entries);
    if (!items) return std::nullopt;
    std::vector<ZVZipEntry> entries;
    entries.reserve(items->size());
    for (size_t i = 0; i < items->size(); ++i) {
        const ZVZipReader::Item& item = (*items)[i];
        ZVZipEntry e;
        e.index = static_cast<int64_t>(i);
        e.name = item.name;
        e.size = item.size;
        e.crc = item.crc;
        e.encrypted = item.encrypted();
        entries.push_back(std::move(e));
    }
    return entries;
}

std::optional<int64_t> ZVVoicePackZip::extract(std::string_view bytes, const std::string& folder,
                                               const ZVZipLimits& limits) {
    if (bytes.empty() || static_cast<int64_t>(bytes.size()) > limits.max_archive_bytes) return std::nullopt;
    // The archive is listed twice: the items are what ZVZipReader::read needs, the entries are
    // what the limit test takes.
    std::optional<std::vector<ZVZipReader::Item>> items = ZVZipReader::list(bytes, limits.max_entries);
    std::optional<std::vector<ZVZipEntry>> entries = list(bytes, limits);
    if (!items || !entries || !within_limits(*entries, limits)) return std::nullopt;
    int64_t written = 0;
    for (const ZVZipReader::Item& item : *items) {
        if (!voice_name(item.name)) continue;
        const std::optional<std::string> data = ZVZipReader::read(bytes, item);
        if (!data || !write_line(folder, item.name, data->data(), data->size())) return std::nullopt;
        ++written;
    }
    return written;
}
#else
std::optional<std::vector<ZVZipEntry>> ZVVoicePackZip::list(std::string_view bytes,
                                                            const ZVZipLimits& limits) {
    Archive archive;
    if (!open(bytes, limits, archive)) return std::nullopt;
    const zip_int64_t count = zip_get_num_entries(archive.zip, 0);
    // The count covers every entry, voice line or not, and is checked before memory is reserved
    // for it.
    if (count < 0 || count > limits.max_entries) return std::nullopt;
    std::vector<ZVZipEntry> entries;
    entries.reserve(static_cast<size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.zip, static_cast<zip_uint64_t>(i), 0, &st) != 0) return std::nullopt;
        ZVZipEntry e;
        e.index = i;
        // libzip flags the fields it could fill in. A missing name stays empty and fails
        // voice_name(), so that entry is skipped; a missing size becomes INT64_MAX below and fails
        // the limits.
        if (st.valid & ZIP_STAT_NAME) e.name = st.name;
        // A size beyond the signed range is reported as the largest one, which no limit admits.
        if (st.valid & ZIP_STAT_SIZE)
            e.size =
                st.size > static_cast<zip_uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(st.size);
        else
            e.size = INT64_MAX;
        if (st.valid & ZIP_STAT_CRC) e.crc = st.crc;
        e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        entries.push_back(std::move(e));
    }
    return entries;
}

std::optional<int64_t> ZVVoicePackZip::extract(std::string_view bytes, const std::string& folder,
                                               const ZVZipLimits& limits) {
    // The listing opens and closes an archive of its own. The second one is opened on the same
    // bytes, so the listed indexes still designate the same entries.
    std::optional<std::vector<ZVZipEntry>> entries = list(bytes, limits);
    if (!entries || !within_limits(*entries, limits)) return std::nullopt;
    Archive archive;
    if (!open(bytes, limits, archive)) return std::nullopt;
    int64_t written = 0;
    std::vector<char> data;
    for (const ZVZipEntry& e : *entries) {
        if (!voice_name(e.name)) continue;
        Entry entry;
        entry.file = zip_fopen_index(archive.zip, static_cast<zip_uint64_t>(e.index), 0);
        if (!entry.file) return std::nullopt;
        // One byte more than stated, to see an entry that is longer than it says.
        data.resize(static_cast<size_t>(e.size) + 1);
        int64_t got = 0;
        // zip_fread may return less than asked, so it is called until the end or a full buffer.
        // For a stated size of 100 the buffer holds 101 bytes: a longer entry fills it, got
        // becomes 101 and the comparison below fails, as it does for a shorter one.
        while (got < static_cast<int64_t>(data.size())) {
            const zip_int64_t n =
                zip_fread(entry.file, data.data() + got, data.size() - static_cast<size_t>(got));
            if (n < 0) return std::nullopt; // includes libzip's own CRC failure
            if (n == 0) break;
            got += n;
        }
        if (got != e.size) return std::nullopt;
        // The inner call with Z_NULL returns the starting value of the CRC. The result is compared
        // with the one from the listing before the file is created, so a damaged line is not
        // written.
        const uLong crc = crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()),
                                  static_cast<size_t>(got));
        if (static_cast<uint32_t>(crc) != e.crc) return std::nullopt;
        if (!write_line(folder, e.name, data.data(), static_cast<size_t>(got))) return std::nullopt;
        // Counts writes, not distinct files: two entries with the same name both count, and the
        // later one overwrites the earlier.
        ++written;
    }
    return written;
}
#endif
