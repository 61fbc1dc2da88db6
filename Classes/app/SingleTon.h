#pragma once

// One function-local instance of T, made at the first call.
template <class T>
class SingleTon {
public:
    virtual ~SingleTon() = default;
    static T* getInstance() {
        static T instance;
        return &instance;
    }
};
