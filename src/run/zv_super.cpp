#include "run/zv_super.hpp"

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "base/zv_paths.hpp"
#include "run/zv_text.hpp"
#include "sim/zv_state.hpp"

namespace {
struct Loaded {
    bool loaded = false;
    bool installed = false;
    ZVOrderedJson raw = ZVOrderedJson::object();
    std::shared_ptr<const ZVSuperTable> table = ZVSuperTable::empty();
};

Loaded& loaded() {
    static Loaded l;
    return l;
}

int clamp_index(int index, int count) {
    if (index >= count) index = count - 1;
    if (index < 0) index = 0;
    return index;
}
} // namespace

bool ZVSuper::parse(const std::string& text, ZVOrderedJson& raw, ZVSuperTable& table) {
    raw = ZVOrderedJson::object();
    table.entries.clear();
    auto doc = ZVJsonIO::parse_ordered(text);
    if (!doc || !doc->is_object()) return false;
    raw = std::move(*doc);
    for (const auto& [name, fields] : raw.items()) {
        ZVSuperEntry entry;
        entry.name = name;
        if (fields.is_object()) {
            for (const auto& [field, v] : fields.items())
                if (auto number = zvjson::number_or_bool(v)) entry.add(field, *number);
        }
        table.entries.push_back(std::move(entry));
    }
    return true;
}

void ZVSuper::load_table() {
    Loaded& l = loaded();
    l.loaded = true;
    l.raw = ZVOrderedJson::object();
    auto table = std::make_shared<ZVSuperTable>();
    std::string path = ZVPaths::data_file(FILE_NAME);
    auto text = ZVFiles::read_text(path);
    if (!text) {
        ZVLog::warnf("Fichier des supers introuvable : %s", path);
    } else if (!parse(*text, l.raw, *table)) {
        ZVLog::warnf("Fichier des supers illisible : %s", path);
    }
    l.table = table;
    if (l.installed) ZVState::default_supers = l.table;
}

void ZVSuper::install() {
    Loaded& l = loaded();
    if (!l.loaded) load_table();
    l.installed = true;
    ZVState::default_supers = l.table;
}

std::shared_ptr<const ZVSuperTable> ZVSuper::table() {
    if (!loaded().loaded) load_table();
    return loaded().table;
}

std::vector<std::string> ZVSuper::ids() {
    std::vector<std::string> out;
    for (const auto& e : table()->entries) out.push_back(e.name);
    return out;
}

int ZVSuper::count() { return static_cast<int>(table()->size()); }

std::string ZVSuper::name_of(int index) { return std::string(table()->name(index)); }

ZVOrderedJson ZVSuper::of(int index) {
    int n = count();
    if (n == 0) return ZVOrderedJson::object();
    const ZVOrderedJson& raw = loaded().raw;
    auto it = raw.find(name_of(clamp_index(index, n)));
    if (it == raw.end() || !it->is_object()) return ZVOrderedJson::object();
    return *it;
}

std::string ZVSuper::title_of(int index) {
    std::string key = "super." + name_of(index) + ".title";
    if (ZVText::has(key, ZVText::locale()) || ZVText::has(key, ZVText::FALLBACK)) return ZVText::t(key);
    return title_field(index);
}

std::string ZVSuper::desc_key(int index) { return "super." + name_of(index) + ".desc"; }

std::string ZVSuper::glyph_of(int index) { return zvjson::string(of(index), "glyph", "gamble"); }

std::string ZVSuper::title_field(int index) { return zvjson::string(of(index), "title", name_of(index)); }

double ZVSuper::value(int index, const std::string& field, double fallback) {
    return table()->value(index, field, fallback);
}
