#include "net/zv_voice_pack_zip.hpp"

#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

struct Archive {
    zip_t* zip = nullptr;
    ~Archive() {
        if (zip) zip_discard(zip);
    }
};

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
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return false;
    }
    out.zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!out.zip) {
        zip_source_free(source);
        return false;
    }
    return true;
}

} // namespace

bool ZVVoicePackZip::voice_name(std::string_view name) {
    constexpr std::string_view EXT = ".ogg";
    if (name.size() <= EXT.size() || name.size() > 64 + EXT.size()) return false;
    if (name.substr(name.size() - EXT.size()) != EXT) return false;
    for (char c : name.substr(0, name.size() - EXT.size())) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::optional<std::vector<ZVZipEntry>> ZVVoicePackZip::list(std::string_view bytes,
                                                            const ZVZipLimits& limits) {
    Archive archive;
    if (!open(bytes, limits, archive)) return std::nullopt;
    const zip_int64_t count = zip_get_num_entries(archive.zip, 0);
    if (count < 0 || count > limits.max_entries) return std::nullopt;
    std::vector<ZVZipEntry> entries;
    entries.reserve(static_cast<size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.zip, static_cast<zip_uint64_t>(i), 0, &st) != 0) return std::nullopt;
        ZVZipEntry e;
        e.index = i;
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
    std::optional<std::vector<ZVZipEntry>> entries = list(bytes, limits);
    if (!entries) return std::nullopt;
    // Every limit is checked on what the archive states before anything is
    // written, then again on what is actually read.
    int64_t total = 0;
    for (const ZVZipEntry& e : *entries) {
        if (!voice_name(e.name)) continue;
        if (e.encrypted || e.size > limits.max_entry_bytes) return std::nullopt;
        total += e.size;
        if (total > limits.max_total_bytes) return std::nullopt;
    }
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
        while (got < static_cast<int64_t>(data.size())) {
            const zip_int64_t n =
                zip_fread(entry.file, data.data() + got, data.size() - static_cast<size_t>(got));
            if (n < 0) return std::nullopt; // includes libzip's own CRC failure
            if (n == 0) break;
            got += n;
        }
        if (got != e.size) return std::nullopt;
        const uLong crc = crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()),
                                  static_cast<size_t>(got));
        if (static_cast<uint32_t>(crc) != e.crc) return std::nullopt;
        const std::string path = (std::filesystem::path(folder) / e.name).string();
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) return std::nullopt;
        const bool ok =
            std::fwrite(data.data(), 1, static_cast<size_t>(got), out) == static_cast<size_t>(got);
        if (std::fclose(out) != 0 || !ok) return std::nullopt;
        ++written;
    }
    return written;
}
