// Loading and saving the settings: LoadSettings and SaveSettings on the file a save of the
// defaults leaves (about 500 bytes), and on a 10 MB file whose own keys come after 10 MB of
// other sections, keys and comments (the worst place for them). For comparison the same 27 reads
// and 27 writes made one at a time through CIniFile, each going to the file, as the settings were
// once read and written.
//
//   bench_settings [benchmark flags] [--dir FOLDER]   (default: a new folder under /tmp)
//
// The files live in FOLDER; a save includes its fsync, so the figures depend on that filesystem.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/tilmakappcore.h"
#include "settings/inifile.h"

namespace {

std::string g_dir;

class BenchApp : public CTilmakAppCore {
public:
    explicit BenchApp(std::string path) : m_path(std::move(path)) {}
    std::string GetSettingsPath() const override { return m_path; }

private:
    std::string m_path;
};

const char* const kPrefixes[12] = {"CAPDIR_RIGHT",   "CAPDIR_LEFT",   "CAPDIR_DOWN",   "CAPDIR_UP",
                                   "CAPDIR_RIGHT10", "CAPDIR_LEFT10", "CAPDIR_DOWN10", "CAPDIR_UP10",
                                   "AUTOSTART",      "AUTOSTOP",      "STEP",          "SNAP"};

std::string OrdinaryText()
{
    const std::string path = g_dir + "/ordinary-seed.ini";
    std::filesystem::remove(path);
    BenchApp app(path);
    app.LoadSettings();
    app.SaveSettings();
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string LargeText()
{
    std::string text;
    text.reserve(10u << 20);
    for (int section = 0; text.size() < (10u << 20); ++section) {
        text += "[Other" + std::to_string(section) + "]\n";
        for (int i = 0; i < 1000; ++i)
            text += i % 10 == 0 ? "; a comment line that a user or another program left here\n"
                                : "key" + std::to_string(i) + " = value " + std::to_string(section * 1000 + i) + "\n";
    }
    return text + OrdinaryText();
}

std::string MakeFile(const char* name, const std::string& text)
{
    const std::string path = g_dir + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

const std::string& Text(bool bLarge)
{
    static const std::string ordinary = OrdinaryText();
    static const std::string large = LargeText();
    return bLarge ? large : ordinary;
}

void Label(benchmark::State& state, bool bLarge)
{
    state.SetLabel(bLarge ? "10 MB file" : "ordinary file");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text(bLarge).size()));
}

void BM_LoadSettings(benchmark::State& state)
{
    const bool bLarge = state.range(0) != 0;
    const std::string path = MakeFile("load.ini", Text(bLarge));
    for (auto _ : state) {
        BenchApp app(path);
        app.LoadSettings();
        benchmark::DoNotOptimize(app.BPP);
    }
    Label(state, bLarge);
}

void BM_SaveSettings(benchmark::State& state)
{
    const bool bLarge = state.range(0) != 0;
    const std::string path = MakeFile("save.ini", Text(bLarge));
    BenchApp app(path);
    app.LoadSettings();
    int n = 0;
    for (auto _ : state) {
        app.delay = static_cast<float>(++n % 7); // a change every time, as a user makes one
        if (!app.SaveSettings())
            state.SkipWithError("save failed");
    }
    Label(state, bLarge);
}

// The 27 keys one at a time, each read or write going to the file.
void BM_LoadOneByOne(benchmark::State& state)
{
    const bool bLarge = state.range(0) != 0;
    const std::string path = MakeFile("load1.ini", Text(bLarge));
    CIniFile ini;
    ini.SetPath(path.c_str());
    for (auto _ : state) {
        double sum = ini.ReadFloat("Params", "delay", 1.0) + ini.ReadInt("Params", "BPP", 8) +
                     ini.ReadFloat("Params", "overlap", 0.2);
        for (const char* prefix : kPrefixes)
            sum += ini.ReadInt("ShortCut", (std::string(prefix) + "_MOD").c_str(), 0) +
                   ini.ReadInt("ShortCut", (std::string(prefix) + "_VK").c_str(), 0);
        benchmark::DoNotOptimize(sum);
    }
    Label(state, bLarge);
}

void BM_SaveOneByOne(benchmark::State& state)
{
    const bool bLarge = state.range(0) != 0;
    const std::string path = MakeFile("save1.ini", Text(bLarge));
    CIniFile ini;
    ini.SetPath(path.c_str());
    int n = 0;
    for (auto _ : state) {
        bool ok = ini.WriteFloat("Params", "delay", ++n % 7, -1) && ini.WriteInt("Params", "BPP", 8) &&
                  ini.WriteFloat("Params", "overlap", 0.2, -1);
        for (const char* prefix : kPrefixes)
            ok = ok && ini.WriteInt("ShortCut", (std::string(prefix) + "_MOD").c_str(), 0) &&
                 ini.WriteInt("ShortCut", (std::string(prefix) + "_VK").c_str(), 120);
        if (!ok)
            state.SkipWithError("write failed");
    }
    Label(state, bLarge);
}

BENCHMARK(BM_LoadSettings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSettings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOneByOne)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOneByOne)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOneByOne)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOneByOne)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            g_dir = argv[++i];
        else
            args.push_back(argv[i]);
    }
    bool bOwnDir = false;
    if (g_dir.empty()) {
        char tmpl[] = "/tmp/tilmak-bench-settings-XXXXXX";
        if (!::mkdtemp(tmpl))
            return 1;
        g_dir = tmpl;
        bOwnDir = true;
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (bOwnDir)
        std::filesystem::remove_all(g_dir);
    return 0;
}
