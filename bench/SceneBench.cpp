// The real program's frames: stretches of the road of play, and each scene at its busiest, reached
// by playing the game's own end-to-end scripts in-process. Each timed frame is drawn on the GL
// renderer, drawn with skipping switched off, or visited undrawn; the run ends with the ratios.
//
//   scene_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//   scene_bench --frames=N   (timed frames a stretch, 100 by default)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "HostOptions.h"
#include "HostRunner.h"
#include "SceneInspector.h"
#include "Script.h"
#include "app/AppDelegate.h"
#include "base/Log.h"
#include "base/Ref.h"
#include "director/Director.h"
#include "node/Scene.h"
#include "render/Renderer.h"
#include "render/gl/GlRenderer.h"
#include "sched/Scheduler.h"

namespace {

// Frames drawn before the timing starts: GL starts lazily, pictures upload, programs compile.
constexpr int kWarmFrames = 10;
int g_timedFrames = 100;

std::string script(const char* file) {
    std::ifstream in(std::string(GLIM_E2E_DIR) + "/" + file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string repeat(const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += line + "\n";
    return out;
}

// Single-frame moves round a circle: a finger that keeps moving for `frames` frames.
std::string circling(float x, float y, float radius, int frames) {
    std::string out;
    for (int i = 0; i < frames; ++i) {
        const double a = i * 0.15;
        char line[64];
        std::snprintf(line, sizeof line, "move %.0f %.0f\n", x + radius * std::cos(a),
                      y + radius * std::sin(a));
        out += line;
    }
    return out;
}

// The road to the street map, and the first visit's tour of the street, which ends at its left end.
std::string mapRoad() {
    return script("map_road.script") + "wait 22.7\n";
}

// A tiara cleaning stage done as the tiara checks do it: its tool rubbed inside the crown for its
// responses' moves, a pause after each response, then the next stage.
std::string rub(int x, int y, int moves, int perResponse) {
    std::string out = "down 300 135\n";
    for (int i = 1; i <= moves; ++i) {
        out += "move " + std::to_string(x + (i % 2 ? 0 : 2)) + " " + std::to_string(y) + "\n";
        if (i % perResponse == 0) out += "wait 0.6\n";
    }
    return out + "up " + std::to_string(x) + " " + std::to_string(y) +
           "\nwait 0.4\ntap-node game_btn_next\nwait 0.4\n";
}

std::string tiaraDecoration() {
    return mapRoad() + repeat("drag 560 600 110 600 0.3", 8) +
           // The door, the guide sent away, the light, crown 1.
           "tap 198 296\nwait 7.3\ntap 320 100\nwait 2.7\n"
           "tap-node light\nwait 0.3\ntap-node crown_1\nwait 1.6\n"
           // Silver paint, then the drill, the towel and the polish.
           "down 170 135\nmove 202 200\nmove 234 300\nmove 250 420\nup 250 420\nwait 3.0\n"
           "tap-node game_btn_next\nwait 0.4\n" +
           rub(330, 480, 205, 41) + rub(300, 480, 105, 21) + rub(300, 440, 105, 21) + "wait 0.1\n" +
           // Decorations in three categories on the crown.
           "tap-node center\nwait 0.6\ntap-node center_icon_1\nwait 0.05\n"
           "tap-node cushion\nwait 0.6\ntap-node cushion_icon_3\nwait 1.5\n"
           "tap-node accessory\nwait 0.6\ntap-node accessory_icon_1\nwait 0.05\ntap-node accessory_icon_2\n"
           "wait 0.05\ntap-node accessory_icon_4\nwait 0.05\n";
}

struct Stretch {
    const char* name;
    std::string road;   // played undrawn
    std::string play;   // played over the timed frames
    const char* shows;  // a node that must be visible as the stretch starts
    double limit;       // the most a drawn frame may cost against one drawn whole; 0: none
};

// The road of play's stretches: each drawn with skipping on and off, and undrawn.
std::vector<Stretch> roadStretches() {
    const std::string signing = [] {
        const std::string road = script("map_road.script");
        return road.substr(0, road.find("tap 485 345"));
    }();
    return {
        {"splash", "wait 0.5\n", "", "", 0},
        {"home", "wait 8.0\n", "", "Velloran_model2", 0.6},
        {"signing", signing, "", "writeLayer", 0.5},
        {"map_idle", mapRoad(), "", "public_btn_reward", 0.6},
        {"map_scrolled", mapRoad() + repeat("drag 560 600 110 600 0.3", 2) + "wait 1.0\n", "",
         "public_btn_reward", 0},
        {"popup", mapRoad() + "tap-node public_btn_reward\nwait 1.2\n", "", "btn_reward1", 0.75},
    };
}

// Each scene at its busiest: drawn and undrawn.
std::vector<Stretch> busiestScenes() {
    const std::string spa = mapRoad() + "tap-node map_door_0\nwait 7.2\ndrag-node spa_1_1 h_model1 0.3\n";
    const std::string makeup = mapRoad() + "tap-node map_door_1\nwait 8.0\ntap 320 700\nwait 4.2\n" +
                               repeat("drag 600 35 300 35 0.3\nwait 0.3", 3) +
                               "tap-node make_4_2\nwait 0.6\ntap-node item_2\nwait 1.2\ndown-node make_4_2\n"
                               "move 250 300\nmove 250 495\n";
    const std::string dress = mapRoad() + repeat("drag 560 600 110 600 0.3", 4) +
                              "tap 242 301\nwait 13.6\ntap 320 480\nwait 3.0\ntap-node necklace\nwait 0.6\n"
                              "down 105 340\nwait 0.45\nmove 200 450\n";
    // The photo door's script after its own wait for the tour, which the map road has.
    const std::string photoDoor = script("photo_door.script");
    const std::string photo = mapRoad() +
                              photoDoor.substr(std::min(photoDoor.find("\ndrag "), photoDoor.size())) +
                              "tap-node btn_particle\nwait 0.5\ntap-node btn_particle_1\nwait 0.3\n"
                              "tap-node btn_particle_3\nwait 0.3\ntap-node btn_particle\nwait 0.5\n";
    const std::string hidd =
        mapRoad() + repeat("drag 560 600 110 600 0.3", 6) +
        "tap-node map_door_3\nwait 9.6\ntap 320 800\nwait 2.2\ntap-node doorBtn\nwait 3.5\n";
    return {
        {"map_door", mapRoad(), "tap 346 270\nwait 3\n", "public_btn_reward", 0},
        {"spa_bubbles", spa, "drag 200 420 440 420 1.0\ndrag 200 390 440 390 1.0\n", "h_model1", 0},
        {"makeup_stroke", makeup, circling(300, 495, 60, 130) + "up 300 495\n", "make_4_2", 0},
        {"dress_drag", dress, circling(300, 500, 120, 130) + "up 300 500\n", "necklace", 0},
        {"photo_particles", photo, "wait 3\n", "btn_particle", 0},
        {"flashlight", hidd, "down-node ring\n" + circling(320, 480, 150, 130) + "up 320 480\n", "ring", 0},
        {"tiara_decoration", tiaraDecoration(),
         "down-node accessory_icon_3\nwait 0.3\n" + circling(320, 450, 80, 130), "accessory", 0},
    };
}

enum class Way { Drawn, DrawnAll, Undrawn };

const char* wayName(Way w) {
    return w == Way::Drawn ? "drawn" : w == Way::DrawnAll ? "drawing_all" : "undrawn";
}

// Draws no frame, but hands render targets to GL as a run without pictures does, so the paint
// and the render-outs cost what they cost in play.
class Undrawn final : public eng::Renderer {
public:
    explicit Undrawn(eng::Renderer& gl) : _gl(gl) {}
    const char* getName() const override { return "undrawn"; }
    void beginFrame(const eng::Size&, const eng::Color4B&) override { ++_frames; }
    void drawQuad(const eng::DrawQuad& q) override {
        ++_quads;
        if (_targets) _gl.drawQuad(q);
    }
    void endFrame() override {}
    bool readFrame(std::vector<uint8_t>&, int&, int&) override { return false; }
    void textureReleased(const eng::Texture2D* t) override { _gl.textureReleased(t); }
    bool beginTarget(eng::Texture2D* t) override {
        if (!_gl.beginTarget(t)) return false;
        ++_targets;
        return true;
    }
    void clearTarget(const eng::Color4B& c) override { _gl.clearTarget(c); }
    void endTarget() override {
        if (_targets) --_targets;
        _gl.endTarget();
    }
    void beginClipMask(bool inverted, float threshold) override {
        if (_targets) _gl.beginClipMask(inverted, threshold);
    }
    void beginClipContent() override {
        if (_targets) _gl.beginClipContent();
    }
    void endClip() override {
        if (_targets) _gl.endClip();
    }

private:
    eng::Renderer& _gl;
    int _targets = 0;
};

struct Figures {
    std::string error;
    std::vector<double> frameSeconds;
    double cover = 0, coverDrawn = 0, quads = 0, skipped = 0;
    std::string device;
};

// Rides the scheduler from the frame the stretch starts: switches drawing on, then times each
// frame from one tick to the next (GL finished first, so the frame's pixels are in the time).
class FrameClock final : public eng::Ref {
public:
    FrameClock(uint64_t start, Way way, const char* shows) : _start(start), _way(way), _shows(shows) {}

    void tick() {
        auto* director = eng::Director::getInstance();
        const uint64_t f = director->getTotalFrames();
        if (f < _start || _done) return;
        if (f == _start && !begin(director)) return;
        if (f < _start + kWarmFrames) return;
        _gl->finish();
        const auto now = std::chrono::steady_clock::now();
        eng::Renderer* r = director->getRenderer();
        if (f == _start + kWarmFrames) {
            _coverAll = _gl->getCoverAll();
            _coverDrawn = _gl->getCoverDrawn();
            _skipped = _gl->getSkippedQuadCount();
            _quads = r->getQuadCount();
        } else {
            out.frameSeconds.push_back(std::chrono::duration<double>(now - _last).count());
        }
        _last = now;
        if (f < _start + kWarmFrames + static_cast<uint64_t>(g_timedFrames)) return;
        const double n = static_cast<double>(g_timedFrames);
        out.cover = (_gl->getCoverAll() - _coverAll) / n;
        out.coverDrawn = (_gl->getCoverDrawn() - _coverDrawn) / n;
        out.skipped = static_cast<double>(_gl->getSkippedQuadCount() - _skipped) / n;
        out.quads = static_cast<double>(r->getQuadCount() - _quads) / n;
        finishStretch(director);
    }

    void finishStretch(eng::Director* director) {
        _done = true;
        director->setDrawEveryFrame(false);
        if (_gl) director->setRenderer(_gl);
        director->end();
    }

    Figures out;

private:
    bool begin(eng::Director* director) {
        _gl = dynamic_cast<eng::GlRenderer*>(director->getRenderer());
        if (!_gl) {
            out.error = "no GL renderer";
        } else if (*_shows && !host::SceneInspector::frontMostVisible(director->getRunningScene(), _shows)) {
            out.error = std::string("the stretch does not show \"") + _shows + "\"";
        }
        if (!out.error.empty()) {
            finishStretch(director);
            return false;
        }
        out.device = _gl->getDeviceName();
        _gl->setSkipHidden(_way != Way::DrawnAll);
        if (_way == Way::Undrawn) {
            _undrawn = std::make_unique<Undrawn>(*_gl);
            director->setRenderer(_undrawn.get());
        }
        director->setDrawEveryFrame(true);
        return true;
    }

    uint64_t _start;
    Way _way;
    const char* _shows;
    bool _done = false;
    eng::GlRenderer* _gl = nullptr;
    std::unique_ptr<Undrawn> _undrawn;
    std::chrono::steady_clock::time_point _last;
    double _coverAll = 0, _coverDrawn = 0;
    uint64_t _skipped = 0, _quads = 0;
};

host::HostOptions sessionOptions() {
    host::HostOptions options;
    options.headless = true;
    options.assetsDir = GLIM_ASSET_DIR;
    options.tracePath = "/dev/null";
    options.audioBackend = "recording";
    return options;
}

// One headless session of the game on `text`; with a clock, it ends when the clock is done.
uint64_t playSession(const std::string& text, FrameClock* clock) {
    std::unique_ptr<AppDelegate> app(AppDelegate::startUp());
    host::HostRunner runner(sessionOptions());
    std::string error;
    if (!runner.start(error)) return 0;
    if (clock)
        eng::Director::getInstance()->getScheduler()->schedule([clock](float) { clock->tick(); }, clock, 0,
                                                               false, "scene_bench");
    runner.run(*app, host::Script::parse(text));
    return runner.framesRun();
}

// Runs `work` in a child process and returns what it wrote. The game keeps process-wide state
// from one session to the next (whether an activity scene was entered, the map's first visit),
// so every session starts from a fresh process, as the scripts' own runs do.
template <class Work>
std::string inChild(Work work) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string text = work();
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; pid > 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return text;
}

// The frame at which the road has been played: a session of the road alone, once a stretch.
uint64_t framesOfRoad(const Stretch& s) {
    static std::map<std::string, uint64_t> known;
    auto it = known.find(s.name);
    if (it == known.end()) {
        const std::string frames = inChild([&] { return std::to_string(playSession(s.road, nullptr)); });
        it = known.emplace(s.name, std::strtoull(frames.c_str(), nullptr, 10)).first;
    }
    return it->second;
}

// The figures through a pipe: the error line, the device line, then the numbers.
std::string toText(const Figures& f) {
    std::ostringstream out;
    out.precision(17);
    out << f.error << "\n"
        << f.device << "\n"
        << f.cover << " " << f.coverDrawn << " " << f.quads << " " << f.skipped;
    for (double t : f.frameSeconds) out << " " << t;
    return out.str();
}

Figures fromText(const std::string& text) {
    Figures f;
    std::istringstream in(text);
    if (!std::getline(in, f.error) || !std::getline(in, f.device)) {
        f.error = "the session's process ended without its figures";
        return f;
    }
    in >> f.cover >> f.coverDrawn >> f.quads >> f.skipped;
    for (double t; in >> t;) f.frameSeconds.push_back(t);
    return f;
}

std::string threadsLabel(const std::string& device) {
    const char* threads = std::getenv("LP_NUM_THREADS");
    return std::string("LP_NUM_THREADS=") + (threads ? threads : "unset") + " of " +
           std::to_string(std::thread::hardware_concurrency()) + " on " + device;
}

void playStretch(benchmark::State& state, const Stretch& s, Way way) {
    eng::setLogToStderr(false);
    const uint64_t start = framesOfRoad(s);
    // Enough frames after the road for the warm-up and the timing, whatever the play lasts.
    const std::string text =
        s.road + s.play + "wait " + std::to_string((kWarmFrames + g_timedFrames) / 60 + 2) + "\n";
    std::vector<double> medians;
    Figures last;
    for (auto _ : state) {
        Figures f = fromText(inChild([&] {
            FrameClock clock(start, way, s.shows);
            playSession(text, &clock);
            return toText(clock.out);
        }));
        if (f.error.empty() && f.frameSeconds.size() < static_cast<size_t>(g_timedFrames))
            f.error = "the session ended before its timed frames";
        if (!f.error.empty()) {
            state.SkipWithError(f.error.c_str());
            return;
        }
        std::vector<double> sorted = f.frameSeconds;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        state.SetIterationTime(sorted[sorted.size() / 2]);
        last = f;
    }
    state.SetLabel(threadsLabel(last.device));
    state.counters["quads"] = last.quads;
    if (way != Way::Undrawn) {
        state.counters["cover"] = last.cover;
        state.counters["cover_drawn"] = last.coverDrawn;
        state.counters["skipped"] = last.skipped;
    }
}

// The usual table, then per stretch the drawn frame against the same frame drawn whole and
// undrawn, with the limits it is held to; medians when the run has repetitions.
class SummaryReporter final : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(std::vector<Stretch> checked, std::vector<Stretch> scenes)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None),
          _checked(std::move(checked)),
          _scenes(std::move(scenes)) {}

    bool failed() const { return _failed; }

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) {
                _failed = true;
                continue;
            }
            const std::string& name = r.run_name.function_name;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (median || (r.run_type != Run::RT_Aggregate && !_median.count(name))) {
                _ms[name] = r.GetAdjustedRealTime();
                for (const char* c : {"cover", "cover_drawn"})
                    if (r.counters.count(c)) _counter[name + ":" + c] = r.counters.at(c).value;
            }
            if (median) _median[name] = true;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nStretches (ms a frame; drawn / drawn whole, the draw's own share, the limit):\n");
        for (const Stretch& s : _checked) {
            const std::string base = std::string("stretch/") + s.name + "/";
            const double d = get(base + "drawn"), a = get(base + "drawing_all"), u = get(base + "undrawn");
            if (d <= 0 || a <= 0) continue;
            const double ratio = d / a;
            std::printf(
                "  %-16s drawn %7.2f  whole %7.2f  undrawn %6.2f  cover %4.2f -> %4.2f  ratio %5.3f  draw "
                "%5.3f",
                s.name, d, a, u, _counter[base + "drawn:cover"], _counter[base + "drawn:cover_drawn"], ratio,
                u > 0 && a > u ? (d - u) / (a - u) : 0.0);
            if (s.limit > 0)
                std::printf("  (at most %.2f: %s)", s.limit, ratio <= s.limit ? "met" : "NOT met");
            std::printf("\n");
        }
        const char* threads = std::getenv("LP_NUM_THREADS");
        std::printf("\nScenes at their busiest (ms a frame, update and draw; LP_NUM_THREADS=%s of %u):\n",
                    threads ? threads : "unset", std::thread::hardware_concurrency());
        for (const Stretch& s : _scenes) {
            const std::string base = std::string("scene/") + s.name + "/";
            const double d = get(base + "drawn"), u = get(base + "undrawn");
            if (d <= 0 && u <= 0) continue;
            std::printf("  %-16s GL %7.2f  null %6.2f  cover %4.2f -> %4.2f\n", s.name, d, u,
                        _counter[base + "drawn:cover"], _counter[base + "drawn:cover_drawn"]);
        }
        std::fflush(stdout);
    }

private:
    double get(const std::string& name) const {
        auto it = _ms.find(name);
        return it == _ms.end() ? 0 : it->second;
    }

    std::vector<Stretch> _checked, _scenes;
    std::map<std::string, double> _ms, _counter;
    std::map<std::string, bool> _median;
    bool _failed = false;
};

}  // namespace

int main(int argc, char** argv) {
    // The software rasteriser reads its thread count when it loads: fix it so the figures say
    // what they were measured with.
    if (!std::getenv("LP_NUM_THREADS"))
        setenv("LP_NUM_THREADS", std::to_string(std::max(1u, std::thread::hardware_concurrency())).c_str(),
               1);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--frames=", 9) == 0)
            g_timedFrames = std::max(1, std::atoi(argv[i] + 9));
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    const std::vector<Stretch> road = roadStretches(), scenes = busiestScenes();
    auto add = [](const char* kind, const Stretch& s, Way way) {
        benchmark::RegisterBenchmark((std::string(kind) + "/" + s.name + "/" + wayName(way)).c_str(),
                                     [s, way](benchmark::State& st) { playStretch(st, s, way); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    };
    for (const Stretch& s : road)
        for (Way w : {Way::Drawn, Way::DrawnAll, Way::Undrawn}) add("stretch", s, w);
    for (const Stretch& s : scenes)
        for (Way w : {Way::Drawn, Way::Undrawn}) add("scene", s, w);

    SummaryReporter reporter(road, scenes);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A stretch the scripts no longer reach fails the run (and its smoke test).
    return reporter.failed() ? 1 : 0;
}
