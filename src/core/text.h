// Texts of the program: length-counted CP437 byte strings with a fixed capacity (255, or
// 10 for the callsign). Assignment and appending truncate at the capacity, so every length
// limit of the program holds by construction. German texts are CP437 in the source
// ("f\x81r" for "für"), never UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

template <size_t Capacity>
class BoundedText {
  static_assert(Capacity >= 1 && Capacity <= 255);

 public:
  BoundedText() = default;
  BoundedText(std::string_view s) { Assign(s); }
  BoundedText(const char* s) { Assign(std::string_view(s)); }
  template <size_t Other>
  BoundedText(const BoundedText<Other>& other) {
    Assign(other.View());
  }

  BoundedText& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  BoundedText& operator=(const char* s) { return *this = std::string_view(s); }
  template <size_t Other>
  BoundedText& operator=(const BoundedText<Other>& other) {
    Assign(other.View());
    return *this;
  }

  BoundedText& operator+=(std::string_view s) {
    size_t room = Capacity - length_;
    size_t n = s.size() < room ? s.size() : room;
    for (size_t i = 0; i < n; ++i) chars_[length_ + i] = s[i];
    length_ = static_cast<uint8_t>(length_ + n);
    return *this;
  }
  BoundedText& operator+=(char c) { return *this += std::string_view(&c, 1); }
  template <size_t Other>
  BoundedText& operator+=(const BoundedText<Other>& other) {
    return *this += other.View();
  }

  size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  static constexpr size_t MaxLength() { return Capacity; }

  // 0-based access to the character bytes.
  uint8_t operator[](size_t i) const { return static_cast<uint8_t>(chars_[i]); }
  void Set(size_t i, uint8_t c) { chars_[i] = static_cast<char>(c); }

  std::string_view View() const { return std::string_view(chars_.data(), length_); }
  std::string Str() const { return std::string(View()); }

  // Removes count characters from the 0-based position pos (as far as there are any).
  void Delete(size_t pos, size_t count) {
    if (pos >= length_) return;
    if (count > length_ - pos) count = length_ - pos;
    for (size_t i = pos; i + count < length_; ++i) chars_[i] = chars_[i + count];
    length_ = static_cast<uint8_t>(length_ - count);
  }
  void Truncate(size_t length) {
    if (length < length_) length_ = static_cast<uint8_t>(length);
  }

  bool operator==(std::string_view s) const { return View() == s; }
  template <size_t Other>
  bool operator==(const BoundedText<Other>& other) const {
    return View() == other.View();
  }

 private:
  void Assign(std::string_view s) {
    length_ = 0;
    *this += s;
  }

  std::array<char, Capacity> chars_{};
  uint8_t length_ = 0;
};

using Text = BoundedText<255>;
using CallText = BoundedText<10>;

// Joins texts the way the program's string expressions do: the result is cut at 255.
template <size_t A>
Text operator+(const BoundedText<A>& a, std::string_view b) {
  Text result(a);
  result += b;
  return result;
}
template <size_t A, size_t B>
Text operator+(const BoundedText<A>& a, const BoundedText<B>& b) {
  return a + b.View();
}
template <size_t B>
Text operator+(std::string_view a, const BoundedText<B>& b) {
  Text result(a);
  result += b;
  return result;
}

}  // namespace core
