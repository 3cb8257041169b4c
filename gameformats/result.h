// The one way a function of the game-format library and the program reports a failure it does
// not throw: a value or the text saying why there is none. A result that is dropped unread does
// not compile, so no failure goes unseen.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace lw {

// The reason a step failed, on its way into a Result.
template <class Error>
struct Failure {
    Error error;
};

template <class Error>
Failure<std::decay_t<Error>> fail(Error&& error) {
    return {std::forward<Error>(error)};
}

// A value of T, or the error text of type Error (std::string in the plain C++ libraries, QString
// in the program's core). A value converts implicitly; a failure is made with fail(text).
template <class T, class Error = std::string>
class [[nodiscard]] Result {
public:
    Result(const T& value) : data_(std::in_place_index<0>, value) {}
    Result(T&& value) : data_(std::in_place_index<0>, std::move(value)) {}
    template <class From>
    Result(Failure<From> failure) : data_(std::in_place_index<1>, Error(std::move(failure.error))) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only when ok().
    T& value() & { return std::get<0>(data_); }
    const T& value() const& { return std::get<0>(data_); }
    T&& value() && { return std::get<0>(std::move(data_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Why there is no value; only when !ok().
    const Error& error() const { return std::get<1>(data_); }

private:
    std::variant<T, Error> data_;
};

// Success with nothing to give, or the error text.
template <class Error>
class [[nodiscard]] Result<void, Error> {
public:
    Result() = default;
    template <class From>
    Result(Failure<From> failure) : error_(Error(std::move(failure.error))) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }

    // Why the step failed; only when !ok().
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

// The error text, empty on success: the form of callers that test a text for being empty.
template <class Error>
Error errorText(const Result<void, Error>& result) {
    return result ? Error() : result.error();
}

} // namespace lw
