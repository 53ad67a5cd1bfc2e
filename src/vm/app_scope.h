/*
 * Keeps at most one object per type. A factory is stored under the type's index; the first request
 * runs it, hands the object to an owning list and notes a plain pointer that later requests find.
 * A type must be registered before it is first asked for, or the request throws.
 */
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

// Reaches the application-wide view-models by type. Each registered type is made on its first
// request and kept as the only one; the scope destroys them in reverse order of making.
class AppScope {
public:
    AppScope() = default;
    AppScope(const AppScope &) = delete;
    AppScope &operator=(const AppScope &) = delete;
    ~AppScope() {
        // A vector's own destructor promises no order, so the objects are popped from the back.
        while (!_made.empty())
            _made.pop_back();
    }

    template <typename T> void registerFactory(std::function<std::unique_ptr<T>()> make) {
        _factories[std::type_index(typeid(T))] =
            [make = std::move(make)]() -> std::unique_ptr<QObject> { return make(); };
    }

    template <typename T> T &get() {
        const std::type_index type(typeid(T));
        if (const auto found = _instances.find(type); found != _instances.end())
            return *static_cast<T *>(found->second);
        const auto factory = _factories.find(type);
        if (factory == _factories.end())
            throw std::logic_error("no view-model of this type is registered");
        // A factory may ask the scope for other types; those are listed before this one and so
        // outlive it.
        std::unique_ptr<QObject> made = factory->second();
        QObject *instance = made.get();
        _made.push_back(std::move(made));
        _instances.emplace(type, instance);
        return *static_cast<T *>(instance);
    }

    // Tells whether the object was already made, not whether a factory exists.
    template <typename T> bool has() const {
        return _instances.count(std::type_index(typeid(T))) != 0;
    }

private:
    std::unordered_map<std::type_index, std::function<std::unique_ptr<QObject>()>> _factories;
    std::unordered_map<std::type_index, QObject *> _instances;
    std::vector<std::unique_ptr<QObject>> _made;
};
