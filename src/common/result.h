/*
 * Result<T> keeps the value or the Error in one variant, index 0 for the value and 1 for the
 * error, so ok() is only an index check. Result<void>, named Status, keeps an Error beside a flag
 * instead. Every accessor asserts the matching state, so reading the wrong side is caught only in
 * builds with assertions enabled.
 */
#pragma once
// Errors are values: a Result<T> holds either a T or the error text, and
// travels up to the loop or main that decides what to do with it.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace ilvo {

struct Error {
    std::string text;
};

template <class T>
class [[nodiscard]] Result {
public:
    // Both constructors are implicit, so a function can return a plain T or an Error{...}
    // directly.
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok());
        return std::get<0>(state_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(state_);
    }
    // Returns an rvalue reference, so the caller can move the value out, as in
    // std::move(r).value().
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(state_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const std::string& error() const {
        assert(!ok());
        return std::get<1>(state_).text;
    }
    // Moves the error out so it can be returned as the error of a Result of another type, as in
    // std::move(rows).take_error().
    Error take_error() && {
        assert(!ok());
        return std::get<1>(std::move(state_));
    }

private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const {
        assert(failed_);
        return error_.text;
    }
    Error take_error() && {
        assert(failed_);
        return std::move(error_);
    }

private:
    Error error_;
    bool failed_ = false;
};

using Status = Result<void>;

}  // namespace ilvo
