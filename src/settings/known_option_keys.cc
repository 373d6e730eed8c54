/*
 * Recognises keys of the shared option groups and suggests spellings for unknown ones. The tables
 * come from the group name. A key is known as it stands, or after a skip-, disable- or enable-
 * prefix when the rest is a boolean option. NearestOptionKey scores candidates with a case-blind
 * optimal-string-alignment distance and returns the nearest one within a threshold set by length.
 */
#include "settings/known_option_keys.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "settings/ascii.h"
#include "settings/option_files.h"
#include "settings/option_key_table.h"

namespace veldrano {
namespace {

constexpr std::string_view kBooleanPrefixes[] = {"skip-", "disable-", "enable-"};

const KnownOptionKey* Find(std::span<const KnownOptionKey> table, std::string_view key) {
  // lower_bound needs every table sorted by name in byte order. The match after it is exact, case
  // included.
  const auto found = std::ranges::lower_bound(table, key, {}, &KnownOptionKey::name);
  return found != table.end() && found->name == key ? &*found : nullptr;
}

// The tables a shared group's programs know; empty for any other group.
std::vector<std::span<const KnownOptionKey>> TablesOf(std::string_view group) {
  // Group names match without regard to ASCII case; a group outside these three gets no tables, so
  // none of its keys is known.
  if (EqualsIgnoringAsciiCase(group, "client-server"))
    return {ClientProgramOptionKeys(), ServerOptionKeys()};
  if (EqualsIgnoringAsciiCase(group, "client") || EqualsIgnoringAsciiCase(group, "client-mariadb"))
    return {ClientProgramOptionKeys()};
  return {};
}

bool KnownIn(const std::vector<std::span<const KnownOptionKey>>& tables, std::string_view key) {
  for (std::span<const KnownOptionKey> table : tables) {
    if (Find(table, key) != nullptr)
      return true;
  }
  for (std::string_view prefix : kBooleanPrefixes) {
    if (!key.starts_with(prefix))
      continue;
    for (std::span<const KnownOptionKey> table : tables) {
      // skip-X, disable-X and enable-X are known only when X itself is a boolean option in one of
      // the group's tables.
      const KnownOptionKey* option = Find(table, key.substr(prefix.size()));
      if (option != nullptr && option->boolean)
        return true;
    }
  }
  return false;
}

size_t Threshold(std::string_view key) {
  // The allowed distance grows with length: 1 up to 4 bytes, 2 up to 10, and 3 beyond that.
  if (key.size() <= 4)
    return 1;
  return key.size() <= 10 ? 2 : 3;
}

// The candidate nearest to a key so far; ties go to the first in byte order.
struct Nearest {
  std::string_view key;
  size_t distance = SIZE_MAX;

  void Consider(std::string_view wanted, std::string_view candidate) {
    const size_t d = OptionKeyDistance(wanted, candidate);
    // The first candidate is always taken, because any distance is below SIZE_MAX; after that, an
    // equal distance moves to the smaller name.
    if (d < distance || (d == distance && candidate < key)) {
      key = candidate;
      distance = d;
    }
  }
};

}  // namespace

size_t OptionKeyDistance(std::string_view a, std::string_view b) {
  // Three rows of the optimal-string-alignment table: the two before the current one.
  std::vector<size_t> beforeLast(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j)
    last[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const bool same = AsciiLower(a[i - 1]) == AsciiLower(b[j - 1]);
      // This takes the cheapest of deletion, insertion and substitution; substitution is free when
      // the bytes match without regard to ASCII case.
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && AsciiLower(a[i - 1]) == AsciiLower(b[j - 2]) &&
          AsciiLower(a[i - 2]) == AsciiLower(b[j - 1])) {
        // Two adjacent bytes swapped cost one edit, so hsot against host gives 1 rather than 2.
        row[j] = std::min(row[j], beforeLast[j - 2] + 1);
      }
    }
    std::swap(beforeLast, last);
    // After the two swaps, last holds the row just computed, and row reuses the oldest buffer; it
    // is fully rewritten before it is read, since row[0] is set first.
    std::swap(last, row);
  }
  // For an empty a the loop never runs and the result is b's length; for an empty b it is a's
  // length.
  return last[b.size()];
}

bool IsKnownSharedGroupKey(std::string_view group, std::string_view key) {
  return KnownIn(TablesOf(group), key);
}

std::string NearestOptionKey(std::string_view group, std::string_view key) {
  Nearest nearest;
  std::string prefix;
  std::string_view compared = key;
  if (EqualsIgnoringAsciiCase(group, "veldrano")) {
    // The tool's own group is searched in its own key list, without any boolean-prefix handling.
    for (std::string_view candidate : kToolGroupKeys)
      nearest.Consider(key, candidate);
  } else {
    const auto tables = TablesOf(group);
    for (std::span<const KnownOptionKey> table : tables) {
      for (const KnownOptionKey& candidate : table)
        nearest.Consider(key, candidate.name);
    }
    // "skip-ssl-verify-sever-cert": the option after a boolean prefix may be the typo.
    for (std::string_view booleanPrefix : kBooleanPrefixes) {
      if (!key.starts_with(booleanPrefix))
        continue;
      const std::string_view rest = key.substr(booleanPrefix.size());
      Nearest option;
      for (std::span<const KnownOptionKey> table : tables) {
        for (const KnownOptionKey& candidate : table) {
          if (candidate.boolean)
            option.Consider(rest, candidate.name);
        }
      }
      // Only a strictly nearer match replaces the plain one, so a tie keeps the suggestion without
      // a prefix.
      if (option.distance < nearest.distance) {
        nearest = option;
        prefix = booleanPrefix;
        compared = rest;
      }
    }
  }
  // The result is empty when there are no candidates, when the nearest is beyond the threshold for
  // the compared part (the rest after a prefix), or when the suggestion equals the key byte for
  // byte. A key differing only in case gets distance 0 and its lower-case spelling back.
  if (nearest.key.empty() || nearest.distance > Threshold(compared) ||
      prefix + std::string(nearest.key) == key) {
    return "";
  }
  return prefix + std::string(nearest.key);
}

}  // namespace veldrano
