/*
 * Carries out one `save` command: it sorts the folder option from the command words, checks the
 * words, then the folder, and hands over to one function for the command. Bad usage is turned away
 * before the folder is looked at, and a bad folder before the store is opened. The functions get
 * the store and the output streams passed in and return the process exit code, so no state is kept
 * between them. A key given to `get` or `set` must pass the registry lookup first, and its
 * registered type decides how the value is read or parsed. The cloud token is masked wherever a
 * value is printed.
 */
#include "save_command.hpp"

#include <charconv>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "platform/store/sqlite_store.hpp"
#include "progression/keys.hpp"
#include "progression/save_game_data.hpp"

namespace vb {
namespace {

// Printed to the output stream for `help` and to the error stream after a usage mistake. The exit
// codes listed here are the ones the functions below return, so the two must change together.
constexpr const char* kUsage =
    "usage: veilbrand save [--data-dir DIR] COMMAND\n"
    "  show               every stored key and value\n"
    "  get KEY            the value of KEY\n"
    "  set KEY VALUE      store VALUE under KEY (typed by the key); for cloudToken,\n"
    "                     VALUE - reads the token from standard input\n"
    "  export             print the progress snapshot\n"
    "  import FILE        apply the progress snapshot in FILE\n"
    "  check              check the store file\n"
    "  help               this list\n"
    "exit codes: 0 done, 1 the store could not be written or read, 2 bad usage,\n"
    "3 rejected snapshot or damaged store file\n";

std::string FormatFloat(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, end);
    // A whole float still shows it is a float, so `show` tells 2.0 from 2.
    if (std::isfinite(v) && s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

// Keeps each value on one line of `show`, whatever the text holds. The bytes are taken as unsigned
// char because a signed one would put those from 0x80 up below 0x20, and UTF-8 letters would come
// out as escapes. A byte 0x07 becomes \x07.
std::string QuoteText(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// Text is what remains after the two numeric cases; a further type in StoreValue would make
// std::get throw here until it had its own branch.
std::string ShowValue(const StoreValue& v) {
    if (auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) return FormatFloat(*f);
    return QuoteText(std::get<std::string>(v));
}

// Returns the exit code so that a caller can report and leave in one statement.
int Usage(std::ostream& err, const std::string& why) {
    err << "veilbrand save: " << why << "\n" << kUsage;
    return 2;
}

// Prints the complaint itself, so a caller that gets an empty result only has to return 2.
std::optional<keys::KeyInfo> KnownKey(const std::string& name, std::ostream& err) {
    auto info = keys::Find(name);
    if (!info) err << "veilbrand save: \"" << name << "\" is not a key the game uses\n";
    return info;
}

// The cloud token is a secret: it is stored, never shown.
bool Secret(const std::string& key) { return key == keys::cloudToken.name; }

// Walks what is stored, not the registry, so a stored key the registry lacks is listed too, while
// a known key that was never set is not.
int Show(SettingsStore& store, std::ostream& out) {
    for (auto& [key, value] : store.All())
        out << key << " = " << (Secret(key) ? std::string("(hidden)") : ShowValue(value)) << "\n";
    return 0;
}

// Prints text raw, without the quotes and escapes of `show`. An unset key gives the registry's
// absent value, whose type must match info->type or std::get throws.
int Get(SettingsStore& store, const std::string& name, std::ostream& out, std::ostream& err) {
    auto info = KnownKey(name, err);
    if (!info) return 2;
    if (Secret(name)) {
        // An unset token and an empty one read the same here.
        out << (store.GetString(name).empty() ? "(not set)" : "(hidden)") << "\n";
        return 0;
    }
    switch (info->type) {
    case keys::KeyType::Int: out << store.GetInt(name, std::get<int32_t>(info->absent)) << "\n"; break;
    case keys::KeyType::Float: out << FormatFloat(store.GetFloat(name, std::get<float>(info->absent))) << "\n"; break;
    case keys::KeyType::Text: out << store.GetString(name, std::get<std::string>(info->absent)) << "\n"; break;
    }
    return 0;
}

// Parses and checks the whole value before the store is touched, so a refused value changes
// nothing.
int Set(SettingsStore& store, const std::string& name, const std::string& text, std::ostream& err) {
    auto info = KnownKey(name, err);
    if (!info) return 2;
    const char* b = text.data();
    const char* e = b + text.size();
    switch (info->type) {
    case keys::KeyType::Int: {
        int32_t v = 0;
        auto [p, ec] = std::from_chars(b, e, v);
        // from_chars stops at the first character it cannot use, so p != e refuses "12abc"; ec
        // catches 2147483648, one past the range. Leading spaces and a plus sign are refused as
        // well.
        if (text.empty() || ec != std::errc{} || p != e) {
            err << "veilbrand save: \"" << name << "\" holds a 32-bit integer; \"" << text << "\" is not one\n";
            return 2;
        }
        if (name == keys::MyGold.name && v < keys::kWalletMin) {
            err << "veilbrand save: \"" << name << "\" is the wallet, which never holds less than "
                << keys::kWalletMin << " gold; " << v << " is refused\n";
            return 2;
        }
        store.SetInt(name, v);
        break;
    }
    case keys::KeyType::Float: {
        float v = 0;
        auto [p, ec] = std::from_chars(b, e, v);
        // from_chars accepts "inf" and "nan" as floats, hence the isfinite test on top of the ones
        // used for integers.
        if (text.empty() || ec != std::errc{} || p != e || !std::isfinite(v)) {
            err << "veilbrand save: \"" << name << "\" holds a finite number; \"" << text << "\" is not one\n";
            return 2;
        }
        store.SetFloat(name, v);
        break;
    }
    case keys::KeyType::Text:
        // Only the token treats "-" as a request to read input; for other text keys it is stored
        // as the value.
        if (Secret(name) && text == "-") {
            // Read from standard input, so the secret stays out of the shell's history
            // and of the process list.
            std::string line;
            std::getline(std::cin, line);
            // getline drops the \n but leaves the \r of a Windows line end, which would become
            // part of the token.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            store.SetString(name, line);
        } else {
            store.SetString(name, text);
        }
        break;
    }
    // The setters alone do not finish the command: success is reported only once Flush has
    // succeeded.
    if (!store.Flush()) {
        err << "veilbrand save: the store could not be written; nothing was saved\n";
        return 1;
    }
    return 0;
}

int Import(SettingsStore& store, const std::string& file, std::ostream& out, std::ostream& err) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err << "veilbrand save: cannot read " << file << "\n";
        return 2;
    }
    // Read a little past the limit: enough for the longest text plus its line end.
    std::string text(kSnapshotMaxBytes + 2, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    // When the read came up short the stream has already ended and peek gives eof. When it filled
    // the buffer exactly, peek tells a file that ends there from a longer one, which is refused
    // without being read whole.
    if (in.peek() != std::char_traits<char>::eof()) {
        err << "veilbrand save: " << file << " rejected, nothing changed: the file is longer than "
            << kSnapshotMaxBytes << " bytes\n";
        return 3;
    }
    // A file written by `save export` ends with a line end that is no part of the text.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    else if (!text.empty() && text.back() == '\n')
        text.pop_back();
    // The result separates a refused snapshot, code 3, from a valid one that could not be written,
    // code 1.
    SnapshotApply result = ApplySnapshot(store, text);
    if (!result.applied) {
        err << "veilbrand save: " << file << " rejected, nothing changed: " << result.error << "\n";
        return 3;
    }
    if (!result.saved) {
        err << "veilbrand save: the snapshot was valid but the store could not be written\n";
        return 1;
    }
    out << "applied " << file << ": gold " << result.gold << "\n";
    return 0;
}

// Works from the file's path and not an open store. The tests go in order, as each answer only
// means something once the one before has passed: the file exists, could be examined, is sound. A
// missing file counts as success.
int Check(const std::string& dataDir, std::ostream& out, std::ostream& err) {
    std::string path = StorePath(dataDir);
    StoreCheck check = CheckStoreFile(path);
    if (!check.exists) {
        out << path << ": no store yet (a fresh install)\n";
        return 0;
    }
    if (!check.examined) {
        err << path << ": cannot be examined: " << check.problem << "\n";
        return 1;
    }
    if (!check.sound) {
        err << path << ": damaged: " << check.problem << "\n";
        return 3;
    }
    out << path << ": sound, " << check.keys << " values\n";
    return 0;
}

}  // namespace

// The folder option may stand before, between or after the command words, and the last one given
// wins. The separate form takes the next word as the folder whatever it looks like.
int RunSaveCommand(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                   std::ostream& err) {
    std::string dir = dataDir;
    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data-dir") {
            if (i + 1 >= args.size()) return Usage(err, "--data-dir needs a folder");
            dir = args[++i];
        } else if (args[i].rfind("--data-dir=", 0) == 0) {
            // 11 is the length of "--data-dir=".
            dir = args[i].substr(11);
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.empty()) return Usage(err, "no command given");
    const std::string& cmd = words[0];
    if (cmd == "help" || cmd == "--help") {
        out << kUsage;
        return 0;
    }
    // words[0] is the command itself, so n arguments mean n + 1 words: `set KEY VALUE` has three.
    auto wants = [&](size_t n) { return words.size() == n + 1; };

    // Names and argument counts are settled here, which is what makes words[1] and words[2] valid
    // to read further down.
    if (cmd != "show" && cmd != "get" && cmd != "set" && cmd != "export" && cmd != "import" && cmd != "check")
        return Usage(err, "unknown command \"" + cmd + "\"");
    if ((cmd == "show" || cmd == "export" || cmd == "check") && !wants(0)) return Usage(err, cmd + " takes no arguments");
    if ((cmd == "get" || cmd == "import") && !wants(1)) return Usage(err, cmd + " takes one argument");
    if (cmd == "set" && !wants(2)) return Usage(err, "set takes a key and a value");

    // A folder that cannot hold a store would otherwise read as an empty one: `show`
    // would print nothing and succeed.
    std::string folder = dir.empty() ? DefaultDataDir() : dir;
    if (std::string problem = StoreLocationProblem(folder); !problem.empty()) {
        std::error_code ec;
        bool folderIsFine = std::filesystem::is_directory(folder, ec);
        err << "veilbrand save: " << problem << "\n";
        // A folder that exists but cannot serve is a store failure, 1; a path that is no folder is
        // a bad argument, 2. With ec passed, is_directory gives false on an error instead of
        // throwing.
        return folderIsFine ? 1 : 2;
    }
    // Has to come before OpenStore, so that a damaged file is reported by the check and not met
    // while opening.
    if (cmd == "check") return Check(folder, out, err);

    auto store = OpenStore(dir);
    if (cmd == "show") return Show(*store, out);
    if (cmd == "get") return Get(*store, words[1], out, err);
    if (cmd == "set") return Set(*store, words[1], words[2], err);
    if (cmd == "export") {
        // Printing the snapshot is not a cloud upload, so "saveGold" is left alone.
        out << FormatSnapshot(SnapshotFromStore(*store)) << "\n";
        return 0;
    }
    // Only `import` can get this far, as the other accepted commands have returned.
    return Import(*store, words[1], out, err);
}

}  // namespace vb
