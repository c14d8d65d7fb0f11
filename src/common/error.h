#pragma once
// Error values and results. Operations return their result together with an error
// value; an error keeps its cause so that callers can look through the chain, and its
// text is the wrapped chain ("Win32_DiskDrive: access denied").

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace kv {

class Error {
  public:
    Error() = default;
    explicit Error(std::string text, std::string code = {})
        : text_(std::move(text)), code_(std::move(code)) {}

    // Wraps `cause`: every "%w" in `format` is replaced by the cause's text.
    // Error::wrap("GetAdaptersAddresses: %w", cause).
    static Error wrap(std::string_view format, Error cause);
    // An error whose text is exactly `text`, with `cause` kept behind it: for texts that
    // hold outside words (a path, a tool's output), where a "%w" is not a placeholder.
    static Error withCause(std::string text, Error cause);

    const std::string& text() const { return text_; }
    // A short machine-readable tag for errors callers test for (empty when none).
    const std::string& code() const { return code_; }
    const Error* cause() const { return cause_.get(); }
    // True when this error or any error in its cause chain carries `code`.
    bool has(std::string_view code) const;

  private:
    std::string text_;
    std::string code_;
    std::shared_ptr<const Error> cause_;
};

// A value or an error. Works with the compilers of every build (the fuzz build uses a
// clang whose standard library lacks std::expected).
template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}      // NOLINT
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T value_or(T fallback) const { return ok() ? value() : std::move(fallback); }

    const Error& error() const { return std::get<1>(v_); }

  private:
    std::variant<T, Error> v_;
};

// Success or an error, for operations without a value.
class [[nodiscard]] Status {
  public:
    Status() = default;
    Status(Error error) : error_(std::move(error)) {}  // NOLINT

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }

  private:
    std::optional<Error> error_;
};

}  // namespace kv
