// Calendar arithmetic for the TNC clock (days from a civil date and back).
#include "tnc/tnc_clock.h"

#include <cstdio>

namespace tnc {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int kBaseYear = 2000;  // two-digit years are 2000..2099

// Days since 1970-01-01 of a proleptic Gregorian date; day may run past the month's end.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  int64_t yearOfEra = year - era * 400;
  int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t dayOfEra = days - era * 146097;
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t mp = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

const int64_t kEpochDays = DaysFromCivil(kBaseYear, 1, 1);

}  // namespace

bool TncClock::Set(std::string_view digits, uint64_t nowUs) {
  if (digits.size() != 10 && digits.size() != 12) return false;
  int field[6] = {0, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < digits.size(); ++i) {
    if (digits[i] < '0' || digits[i] > '9') return false;
    field[i / 2] = field[i / 2] * 10 + (digits[i] - '0');
  }
  const int year = field[0], month = field[1], day = field[2];
  const int hour = field[3], minute = field[4], second = field[5];
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
    return false;
  }
  int64_t days = DaysFromCivil(kBaseYear + year, month, day) - kEpochDays;
  secondsAtSet_ = days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
  setAtUs_ = nowUs;
  set_ = true;
  return true;
}

std::string TncClock::Format(uint64_t nowUs, bool usa) const {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int64_t seconds = secondsAtSet_ + static_cast<int64_t>((nowUs - setAtUs_) / 1000000);
  int year = 0, month = 0, day = 0;
  CivilFromDays(kEpochDays + seconds / kSecondsPerDay, year, month, day);
  int64_t ofDay = seconds % kSecondsPerDay;
  int hour = static_cast<int>(ofDay / 3600), minute = static_cast<int>(ofDay / 60 % 60);
  int second = static_cast<int>(ofDay % 60);
  char text[32];
  if (usa) {
    std::snprintf(text, sizeof text, "%02d/%02d/%02d  %02d:%02d:%02d", month, day, year % 100, hour,
                  minute, second);
  } else {
    std::snprintf(text, sizeof text, "%02d-%s-%02d  %02d:%02d:%02d", day, kMonths[month - 1],
                  year % 100, hour, minute, second);
  }
  return text;
}

}  // namespace tnc
