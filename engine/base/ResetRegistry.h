#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {

// The one way back to the state of a fresh process, for a run that follows another in the same
// process (the host's sessions, the benchmarks, each test). Whatever holds process-wide state
// registers once, from a static initialiser, how it starts again; nobody keeps a list of them.
class ResetRegistry {
public:
    // The order of the stages: the scenes go first, since their exits still write game state;
    // the autorelease pool goes last, once everything else has let go of what it held.
    enum class Stage { Scenes, Game, Framework, Engine, Pool };

    // False, with a log line, when the name is taken: the first registration stays.
    static bool add(Stage stage, const std::string& name, std::function<void()> reset);
    // Every registered reset, by stage and, within one, by name.
    static void resetAll();
    // The names in the order `resetAll` runs them.
    static std::vector<std::string> names();
};

}  // namespace eng
