#include "statement/text_encoding.h"

#include <cstdint>

namespace veldrano {
namespace {

// Unicode code points of the bytes 0x80-0x9F. The unassigned five keep their own number, as
// the server's latin1 has them.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

void AppendUtf8(uint32_t codePoint, std::string* out) {
  if (codePoint < 0x80) {
    out->push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out->push_back(static_cast<char>(0xC0 | codePoint >> 6));
    out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | codePoint >> 12));
    out->push_back(static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t SequenceLength(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte, narrowed where forms are excluded
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) {
      low = 0xA0;  // overlong
    } else if (lead == 0xED) {
      high = 0x9F;  // surrogates
    }
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) {
      low = 0x90;  // overlong
    } else if (lead == 0xF4) {
      high = 0x8F;  // above U+10FFFF
    }
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) {
      return 0;
    }
  }
  return length;
}

}  // namespace

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      return false;
    }
  }
  return true;
}

std::size_t FindInvalidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = SequenceLength(text.substr(i));
    if (length == 0) {
      return i;
    }
    i += length;
  }
  return std::string_view::npos;
}

TextJudgement JudgeText(std::string_view text, TextEncoding declared) {
  TextJudgement judgement;
  if (IsAscii(text)) {
    return judgement;
  }
  switch (declared) {
    case TextEncoding::kCp1252:
      judgement.encoding = JudgedEncoding::kCp1252;
      break;
    case TextEncoding::kUtf8:
      judgement.encoding = JudgedEncoding::kUtf8;
      judgement.invalidAt = FindInvalidUtf8(text);
      break;
    case TextEncoding::kAuto:
      judgement.encoding = FindInvalidUtf8(text) == std::string_view::npos
                               ? JudgedEncoding::kUtf8
                               : JudgedEncoding::kCp1252;
      break;
  }
  return judgement;
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else if (byte < 0xA0) {
      AppendUtf8(kCp1252High[byte - 0x80], &out);
    } else {
      AppendUtf8(byte, &out);
    }
  }
  return out;
}

TextJudgement ConvertToUtf8(std::string* text, TextEncoding declared) {
  const TextJudgement judgement = JudgeText(*text, declared);
  if (judgement.valid() && judgement.converts()) {
    *text = Cp1252ToUtf8(*text);
  }
  return judgement;
}

bool RunTextsJudgement::valid() const {
  for (const TextJudgement& parameter : parameters) {
    if (!parameter.valid()) {
      return false;
    }
  }
  return statement.valid();
}

bool RunTextsJudgement::anyNonAscii() const {
  for (const TextJudgement& parameter : parameters) {
    if (parameter.encoding != JudgedEncoding::kAscii) {
      return true;
    }
  }
  return statement.encoding != JudgedEncoding::kAscii;
}

RunTextsJudgement ConvertRunTextsToUtf8(TextEncoding declared, TextEncoding statementEncoding,
                                        std::string* statement, std::span<std::string> parameters) {
  RunTextsJudgement judgement;
  judgement.statement = ConvertToUtf8(statement, statementEncoding);
  judgement.parameters.reserve(parameters.size());
  for (std::string& parameter : parameters) {
    judgement.parameters.push_back(ConvertToUtf8(&parameter, declared));
  }
  return judgement;
}

const char* EncodingName(JudgedEncoding encoding) {
  switch (encoding) {
    case JudgedEncoding::kAscii:
      return "ASCII";
    case JudgedEncoding::kUtf8:
      return "UTF-8";
    case JudgedEncoding::kCp1252:
      break;
  }
  return "Windows-1252";
}

}  // namespace veldrano
