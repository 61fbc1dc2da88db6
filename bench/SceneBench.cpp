// The real program's frames: stretches of the road of play, and each scene at its busiest, reached
// by playing the game's own end-to-end scripts in-process. The timed frames are drawn on the GL
// renderer with skipping what cannot be seen on and off in turn, or as the desktop window draws
// them (only what changed) against whole redraws, or visited undrawn; the run ends with the ratios.
//
//   scene_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//   scene_bench --frames=N   (timed frames a stretch, 120 by default)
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

// Frames drawn before the timing starts, with skipping on and off in turn: GL starts lazily,
// pictures upload, programs compile.
constexpr int kWarmFrames = 10;
int g_timedFrames = 120;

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

// The road of play's stretches, with the limits their frames are held to.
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

// Each scene at its busiest.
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
        {"map_door", mapRoad(), "tap 346 270\nwait 2.5\n", "public_btn_reward", 0},
        {"spa_bubbles", spa, "drag 200 420 440 420 1.0\ndrag 200 390 440 390 1.0\ndrag 200 450 440 450 1.0\n",
         "h_model1", 0},
        {"makeup_stroke", makeup, circling(300, 495, 60, 140) + "up 300 495\n", "make_4_2", 0},
        {"dress_drag", dress, circling(300, 500, 120, 140) + "up 300 500\n", "necklace", 0},
        {"photo_particles", photo, "wait 3\n", "btn_particle", 0},
        {"flashlight", hidd, "down-node ring\n" + circling(320, 480, 150, 140) + "up 320 480\n", "ring", 0},
        {"tiara_decoration", tiaraDecoration(),
         "down-node accessory_icon_3\nwait 0.3\n" + circling(320, 450, 80, 140), "accessory", 0},
    };
}

// On GL the timed frames take turns drawing with skipping on and off, so both ways meet the
// same moments of play and the same load of a shared machine; the window's frames (only what
// changed redrawn, skipping on) take turns with whole redraws with skipping off in runs, since
// redrawing what changed needs the frame before drawn the same way; undrawn is a session of its own.
enum class Way { Gl, Window, Undrawn };

const char* wayName(Way w) {
    return w == Way::Gl ? "gl" : w == Way::Window ? "window" : "undrawn";
}

// How one timed frame is drawn. A run of the window's frames starts with a whole redraw (the
// renderer has no last frame to compare with), which is not timed: a window draws it once.
enum class Draw { Skipping, Whole, Settling, Window };

// Frames in a run of the window's way, each kind.
int windowRun() {
    return std::clamp(g_timedFrames / 12, 1, 10);
}

Draw drawOf(Way way, int frame) {
    if (way == Way::Undrawn) return Draw::Skipping;
    if (way == Way::Gl) return frame % 2 == 0 ? Draw::Skipping : Draw::Whole;
    const int run = windowRun(), at = frame % (2 * run + 1);
    return at < run ? Draw::Whole : at == run ? Draw::Settling : Draw::Window;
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
    std::string device;
    // Frames drawn with skipping on (or undrawn, or as the window draws them), and whole with it off.
    std::vector<double> seconds, wholeSeconds;
    // The window's frames: unchanged ones (not drawn again), and the shares unchanged and drawn in part.
    std::vector<double> unchangedSeconds;
    double unchanged = 0, partial = 0;
    // A frame's cover, before skipping (every frame) and after it (the frames that skip);
    // quads and skipped quads a frame that skips.
    double cover = 0, coverDrawn = 0, quads = 0, skipped = 0;
    // Of the frames that skip: the share started from a kept base, and the bases drawn.
    double fromBase = 0, baseSaves = 0;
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
        if (f < _start + kWarmFrames) {
            // Both ways warm: a picture wholly hidden uploads at the first frame drawn whole.
            _gl->setSkipHidden((f - _start) % 2 == 0);
            return;
        }
        _gl->finish();
        const auto now = std::chrono::steady_clock::now();
        const Sample sample{_gl->getCoverAll(),
                            _gl->getCoverDrawn(),
                            _gl->getSkippedQuadCount(),
                            director->getRenderer()->getQuadCount(),
                            _gl->getUnchangedFrameCount(),
                            _gl->getPartialFrameCount(),
                            _gl->getBaseFrameCount(),
                            _gl->getBaseSaveCount()};
        // The frame about to be drawn; the one before it has drawn by now.
        const int i = static_cast<int>(f - _start - kWarmFrames);
        const Draw last = i > 0 ? drawOf(_way, i - 1) : Draw::Settling;
        if (last != Draw::Settling) {
            const double seconds = std::chrono::duration<double>(now - _last).count();
            (last == Draw::Whole ? out.wholeSeconds : out.seconds).push_back(seconds);
            if (_way != Way::Window) out.cover += sample.coverAll - _sample.coverAll;
            if (last != Draw::Whole) out.quads += static_cast<double>(sample.quads - _sample.quads);
            if (last == Draw::Skipping) {
                out.coverDrawn += sample.coverDrawn - _sample.coverDrawn;
                out.skipped += static_cast<double>(sample.skipped - _sample.skipped);
                out.fromBase += static_cast<double>(sample.baseFrames - _sample.baseFrames);
                out.baseSaves += static_cast<double>(sample.baseSaves - _sample.baseSaves);
            } else if (last == Draw::Window) {
                const bool unchanged = sample.unchanged != _sample.unchanged;
                if (unchanged) out.unchangedSeconds.push_back(seconds);
                out.unchanged += unchanged;
                out.partial += static_cast<double>(sample.partial - _sample.partial);
            }
        }
        _last = now;
        _sample = sample;
        // The window's way ends on one of its frames, which the pixel check draws on.
        if (out.seconds.size() + out.wholeSeconds.size() < static_cast<size_t>(g_timedFrames) ||
            (_way == Way::Window && last != Draw::Window)) {
            const Draw next = drawOf(_way, i);
            _gl->setSkipHidden(next != Draw::Whole);
            if (next == Draw::Settling || next == Draw::Whole) _gl->setIncremental(next == Draw::Settling);
            return;
        }
        const auto timed = static_cast<double>(std::max<size_t>(1, out.seconds.size()));
        out.cover /= g_timedFrames;
        out.coverDrawn /= timed;
        out.skipped /= timed;
        out.fromBase /= timed;
        out.quads /= timed;
        out.unchanged /= timed;
        out.partial /= timed;
        if (_way == Way::Window) checkKeptFrame(director);
        finishStretch(director);
    }

    Figures out;

private:
    struct Sample {
        double coverAll = 0, coverDrawn = 0;
        uint64_t skipped = 0, quads = 0, unchanged = 0, partial = 0, baseFrames = 0, baseSaves = 0;
    };

    // A frame drawn over the kept last one, only what changed, must show what a whole redraw of
    // the same moment shows: the offscreen frame buffer has to keep its content between frames.
    void checkKeptFrame(eng::Director* director) {
        std::vector<uint8_t> kept, whole;
        int w = 0, h = 0;
        director->drawScene();
        const bool read = _gl->readFrame(kept, w, h);
        _gl->setIncremental(false);
        _gl->setSkipHidden(false);
        director->drawScene();
        if (!read || !_gl->readFrame(whole, w, h) || kept != whole)
            out.error = "a frame redrawn where it changed differs from the whole redraw";
    }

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
        if (_way == Way::Undrawn) {
            _undrawn = std::make_unique<Undrawn>(*_gl);
            director->setRenderer(_undrawn.get());
        }
        director->setDrawEveryFrame(true);
        return true;
    }

    void finishStretch(eng::Director* director) {
        _done = true;
        director->setDrawEveryFrame(false);
        if (_gl) {
            out.device = _gl->getDeviceName();  // known once GL has started, which may be late
            _gl->setIncremental(false);
            _gl->setSkipHidden(true);
            director->setRenderer(_gl);
        }
        director->end();
    }

    uint64_t _start;
    Way _way;
    const char* _shows;
    bool _done = false;
    eng::GlRenderer* _gl = nullptr;
    std::unique_ptr<Undrawn> _undrawn;
    std::chrono::steady_clock::time_point _last;
    Sample _sample;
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
        << f.cover << " " << f.coverDrawn << " " << f.quads << " " << f.skipped << " " << f.unchanged << " "
        << f.partial << " " << f.fromBase << " " << f.baseSaves;
    for (const auto* times : {&f.seconds, &f.wholeSeconds, &f.unchangedSeconds}) {
        out << " " << times->size();
        for (double t : *times) out << " " << t;
    }
    return out.str();
}

Figures fromText(const std::string& text) {
    Figures f;
    std::istringstream in(text);
    if (!std::getline(in, f.error) || !std::getline(in, f.device)) {
        f.error = "the session's process ended without its figures";
        return f;
    }
    in >> f.cover >> f.coverDrawn >> f.quads >> f.skipped >> f.unchanged >> f.partial >> f.fromBase >>
        f.baseSaves;
    for (auto* times : {&f.seconds, &f.wholeSeconds, &f.unchangedSeconds}) {
        size_t n = 0;
        in >> n;
        for (double t; n-- > 0 && in >> t;) times->push_back(t);
    }
    return f;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double mean(const std::vector<double>& v) {
    double sum = 0;
    for (double t : v) sum += t;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// A frame's time: the median of the session's frames; for the window's way the mean, since its
// frames mix unchanged and drawn ones and a median would give one kind's time.
double frameTime(Way way, const std::vector<double>& seconds) {
    return way == Way::Window ? mean(seconds) : median(seconds);
}

std::string threadsLabel(const std::string& device) {
    const char* threads = std::getenv("LP_NUM_THREADS");
    return std::string("LP_NUM_THREADS=") + (threads ? threads : "unset") + " of " +
           std::to_string(std::thread::hardware_concurrency()) + " on " + device;
}

void playStretch(benchmark::State& state, const Stretch& s, Way way) {
    eng::setLogToStderr(false);
    const uint64_t start = framesOfRoad(s);
    // Enough frames after the road for the warm-up and the timing (the window's untimed frames
    // too), whatever the play lasts.
    const std::string text =
        s.road + s.play + "wait " + std::to_string((kWarmFrames + g_timedFrames * 3 / 2) / 60 + 2) + "\n";
    Figures last;
    for (auto _ : state) {
        Figures f = fromText(inChild([&] {
            FrameClock clock(start, way, s.shows);
            playSession(text, &clock);
            return toText(clock.out);
        }));
        if (f.error.empty() && f.seconds.size() + f.wholeSeconds.size() < static_cast<size_t>(g_timedFrames))
            f.error = "the session ended before its timed frames";
        if (!f.error.empty()) {
            state.SkipWithError(f.error.c_str());
            return;
        }
        state.SetIterationTime(frameTime(way, f.seconds));
        last = f;
    }
    state.SetLabel(threadsLabel(last.device));
    state.counters["quads"] = last.quads;
    if (way != Way::Undrawn) {
        const double whole = frameTime(way, last.wholeSeconds);
        state.counters["whole_ms"] = whole * 1e3;
        state.counters["ratio"] = whole > 0 ? frameTime(way, last.seconds) / whole : 0;
    }
    if (way == Way::Window) {
        state.counters["unchanged"] = last.unchanged;
        state.counters["partial"] = last.partial;
        // An unchanged frame against a whole one, both medians.
        const double whole = median(last.wholeSeconds);
        if (!last.unchangedSeconds.empty() && whole > 0)
            state.counters["unchanged_ratio"] = median(last.unchangedSeconds) / whole;
    }
    if (way == Way::Gl) {
        state.counters["cover"] = last.cover;
        state.counters["cover_drawn"] = last.coverDrawn;
        state.counters["skipped"] = last.skipped;
        state.counters["from_base"] = last.fromBase;
        state.counters["base_saves"] = last.baseSaves;
    }
}

// The usual table, then a line a stretch: a drawn frame with skipping on against one with it off
// (the ratio of the session's medians), the frame undrawn, the draw's own share of the ratio, the
// cover before and after skipping, the window's frames against whole ones with skipping off (the
// ratio of the means) with the shares of them unchanged and drawn in part, and the limit a
// stretch is held to. With repetitions, every figure is the median of the sessions'.
class SummaryReporter final : public benchmark::ConsoleReporter {
public:
    SummaryReporter(std::vector<Stretch> road, std::vector<Stretch> scenes)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None),
          _road(std::move(road)),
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
                _figure[name + ":ms"] = r.GetAdjustedRealTime();
                for (const auto& [counter, value] : r.counters) _figure[name + ":" + counter] = value.value;
            }
            if (median) _median[name] = true;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const char* threads = std::getenv("LP_NUM_THREADS");
        std::printf("\nms a frame, update and draw (LP_NUM_THREADS=%s of %u threads); skipping on / off:\n",
                    threads ? threads : "unset", std::thread::hardware_concurrency());
        std::printf("  %-18s %8s %8s %7s %8s %7s %13s %5s %5s %7s %5s %5s\n", "", "on", "off", "ratio",
                    "undrawn", "draw", "cover", "base", "saves", "window", "same", "part");
        for (const auto& [kind, list] : {std::pair{"stretch", &_road}, std::pair{"scene", &_scenes}})
            for (const Stretch& s : *list) row(std::string(kind) + "/" + s.name + "/", s);
        std::printf(
            "  window: frames redrawn only where they changed (skipping on) against whole ones with"
            " skipping off;\n  same, part: the shares of them unchanged and drawn in part;\n"
            "  base, saves: the share of frames that skip started from draws kept from the frames before,\n"
            "  and how many times those were drawn\n");
        std::fflush(stdout);
    }

private:
    void row(const std::string& base, const Stretch& s) {
        const double on = get(base + "gl:ms"), off = get(base + "gl:whole_ms"),
                     ratio = get(base + "gl:ratio");
        const double undrawn = get(base + "undrawn:ms");
        if (on <= 0) return;
        std::printf("  %-18s %8.2f %8.2f %7.3f %8.3f %7.3f %5.2f -> %4.2f", s.name, on, off, ratio, undrawn,
                    off > undrawn ? (on - undrawn) / (off - undrawn) : 0.0, get(base + "gl:cover"),
                    get(base + "gl:cover_drawn"));
        std::printf(" %4.0f%% %5.0f", 100 * get(base + "gl:from_base"), get(base + "gl:base_saves"));
        const double window = get(base + "window:ratio");
        if (window > 0)
            std::printf(" %7.3f %4.0f%% %4.0f%%", window, 100 * get(base + "window:unchanged"),
                        100 * get(base + "window:partial"));
        if (s.limit > 0) {
            std::printf("  at most %.2f: %s", s.limit, ratio <= s.limit ? "met" : "NOT met");
            if (window > 0) std::printf(", window %s", window <= s.limit ? "met" : "NOT met");
        }
        std::printf("\n");
    }

    double get(const std::string& name) const {
        auto it = _figure.find(name);
        return it == _figure.end() ? 0 : it->second;
    }

    std::vector<Stretch> _road, _scenes;
    std::map<std::string, double> _figure;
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
    for (Way w : {Way::Gl, Way::Window, Way::Undrawn}) {
        for (const Stretch& s : road) add("stretch", s, w);
        for (const Stretch& s : scenes) add("scene", s, w);
    }

    SummaryReporter reporter(road, scenes);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A stretch the scripts no longer reach fails the run (and its smoke test).
    return reporter.failed() ? 1 : 0;
}
