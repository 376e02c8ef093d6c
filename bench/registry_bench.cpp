// `qor-reg export` and `qor-reg import` of a very deep key against the same
// commands on a flat key whose export is just as long, run side by side.
// The text repeats each key's full path, so it grows with depth squared;
// what must not grow faster is the time per byte of it: a ratio near 1 is
// linear, a ratio that doubles with the depth is quadratic (before the
// one-pass export, 5 000 levels took over two minutes against a second).
// `sqlite3 .dump` of the deep store is shown as a third column: reading
// every row once (its output does not repeat the paths, so this ratio grows
// with the depth). Times are the child's processor time (user + system),
// which other work on the machine disturbs less than the wall clock.
//
//   registry_bench [--depth N] [--repeat N]

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win/Registry.h"
#include "bench/Scratch.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct TOptions {
    int Depth = 5000;
    int Repeat = 3;
};

// Runs a program with QOR_PREFIX set and its output in a file; its
// processor seconds.
double Run(const std::vector<std::string>& args, const std::string& prefix, const std::string& output) {
    std::vector<std::string> env = {"QOR_PREFIX=" + prefix};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QOR_PREFIX=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        throw std::runtime_error("cannot start " + args[0]);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " " + args[1] + " failed");
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Best(int repeat, const std::vector<std::string>& args, const std::string& prefix, const std::string& output) {
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < repeat; ++i) best = std::min(best, Run(args, prefix, output));
    return best;
}

void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "sqlite error";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// HKCU\Top and below it either a chain of depth keys L1\L2\...\Ln, or
// depth sibling keys whose names are as long as the chain's full paths,
// each key with one value. Rows go in directly: through the registry
// every level of the chain would be looked up from the top again.
void MakeStore(const std::string& prefix, int depth, bool deep) {
    fs::create_directories(prefix);
    setenv("QOR_PREFIX", prefix.c_str(), 1);
    {
        qor::TRegistry registry;
        registry.SetRootKey(qor::HKEY_CURRENT_USER);
        if (!registry.OpenKey("Top", true)) throw std::runtime_error("cannot make the store");
    }
    sqlite3* db = nullptr;
    if (sqlite3_open((prefix + "/registry.db").c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open");
    Exec(db, "BEGIN");
    sqlite3_stmt* key = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO reg_keys(parent, name, folded) VALUES "
                       "(coalesce(?1, (SELECT max(id) FROM reg_keys)), ?2, lower(?2))",
                       -1, &key, nullptr);
    const std::string top = "(SELECT id FROM reg_keys WHERE folded = 'top' AND parent = 2)";
    sqlite3_stmt* topId = nullptr;
    sqlite3_prepare_v2(db, ("SELECT " + top).c_str(), -1, &topId, nullptr);
    sqlite3_step(topId);
    const sqlite3_int64 topKey = sqlite3_column_int64(topId, 0);
    sqlite3_finalize(topId);
    std::size_t pathLength = 0;
    for (int i = 1; i <= depth; ++i) {
        const std::string level = "L" + std::to_string(i);
        pathLength += (i > 1 ? 1 : 0) + level.size();
        std::string name = deep ? level : "F" + std::to_string(i);
        if (!deep) name.resize(pathLength, '-');
        sqlite3_reset(key);
        if (deep && i > 1)
            sqlite3_bind_null(key, 1);  // below the last one made
        else
            sqlite3_bind_int64(key, 1, topKey);
        sqlite3_bind_text(key, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(key) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    }
    sqlite3_finalize(key);
    Exec(db, "INSERT INTO reg_values(key, name, folded, type, data) SELECT id, 'v', 'v', 1, 'x' FROM reg_keys "
             "WHERE id > " + top);
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

struct TRow {
    const char* Label;
    double Ours;
    double Baseline;
    double Dump;
    std::uintmax_t Bytes;
};

void Print(const TRow& row) {
    std::printf("%-34s %9.3f s %9.3f s %6.2f   %9.3f s %6.2f   %6.1f MB\n", row.Label, row.Ours, row.Baseline,
                row.Ours / row.Baseline, row.Dump, row.Ours / row.Dump, static_cast<double>(row.Bytes) / 1e6);
}

TOptions ParseOptions(int argc, char** argv) {
    TOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::puts("Usage: registry_bench [--depth N] [--repeat N]\n"
                      "qor-reg export and import of an N-level key (default 5000) against a flat key\n"
                      "with an export as long, best of --repeat runs (default 3).");
            std::exit(0);
        }
        if (i + 1 >= argc) throw std::runtime_error("missing value for " + arg);
        const int value = std::stoi(argv[++i]);
        if (arg == "--depth") options.Depth = value;
        else if (arg == "--repeat") options.Repeat = value;
        else throw std::runtime_error("unknown option " + arg);
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) try {
    const TOptions options = ParseOptions(argc, argv);
    const qor::bench::TScratch scratch("registry-bench");
    const std::string tool = QOR_REG_BIN;
    std::printf("%-34s %11s %11s %6s   %11s %6s   %9s\n", "", "ours", "flat key", "ratio", "sqlite3 .dump",
                "ratio", "export");
    for (const int depth : {options.Depth / 2, options.Depth}) {
        const std::string deep = scratch.Dir() + "/deep" + std::to_string(depth);
        const std::string flat = scratch.Dir() + "/flat" + std::to_string(depth);
        MakeStore(deep, depth, true);
        MakeStore(flat, depth, false);
        const std::string deepText = scratch.Dir() + "/deep.reg", flatText = scratch.Dir() + "/flat.reg";
        const double dump = Best(options.Repeat, {"sqlite3", deep + "/registry.db", ".dump"}, deep, "/dev/null");
        const double deepExport = Best(options.Repeat, {tool, "export", "HKCU\\Top"}, deep, deepText);
        const double flatExport = Best(options.Repeat, {tool, "export", "HKCU\\Top"}, flat, flatText);
        const std::string exportLabel = "export, " + std::to_string(depth) + " levels";
        Print({exportLabel.c_str(), deepExport, flatExport, dump, fs::file_size(deepText)});
        // Each import goes into a prefix of its own, made afresh.
        double deepImport = std::numeric_limits<double>::max(), flatImport = deepImport;
        for (int i = 0; i < options.Repeat; ++i) {
            fs::remove_all(scratch.Dir() + "/in");
            deepImport = std::min(deepImport, Run({tool, "import", deepText}, scratch.Dir() + "/in", "/dev/null"));
            fs::remove_all(scratch.Dir() + "/in");
            flatImport = std::min(flatImport, Run({tool, "import", flatText}, scratch.Dir() + "/in", "/dev/null"));
        }
        const std::string importLabel = "import, " + std::to_string(depth) + " levels";
        Print({importLabel.c_str(), deepImport, flatImport, dump, fs::file_size(deepText)});
        fs::remove_all(deep);
        fs::remove_all(flat);
    }
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "registry_bench: %s\n", error.what());
    return 1;
}
