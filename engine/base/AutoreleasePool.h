#pragma once

#include <cstddef>
#include <vector>

namespace eng {

class Ref;

// Objects handed over by create(): released once at the end of the frame.
class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();
    void addObject(Ref* obj);
    // Releases everything added so far; objects added while draining are released too.
    void clear();
    bool contains(Ref* obj) const;
    size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
};

}  // namespace eng
