#include "platform/terminal/key_decoder.h"

#include "platform/portable/cp437.h"

namespace quandril {

namespace {
bool IsCsiParameter(unsigned char b) { return b >= 0x20 && b <= 0x3F; }
bool IsFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
bool IsUtf8Lead(unsigned char b) { return b >= 0xC2 && b <= 0xF4; }
bool IsUtf8Continuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// Overlong forms, surrogates and values past Unicode are no characters,
// though their bits might name one.
bool IsUnicodeScalar(char32_t v, int length) {
    return !(length == 3 && v < 0x800) && !(length == 4 && v < 0x10000) && !(v >= 0xD800 && v <= 0xDFFF) &&
           v <= 0x10FFFF;
}
}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
    for (char c : bytes) take(static_cast<unsigned char>(c));
}

int KeyDecoder::next() {
    if (ready_.empty()) return kNoKey;
    const int key = ready_.front();
    ready_.pop_front();
    return key;
}

void KeyDecoder::expire() {
    if (state_ != State::Ground) emit(kNonCharKey);
    state_ = State::Ground;
}

void KeyDecoder::endPaste() {
    if (!pasting_) return;
    if (!dropping_) ready_.push_back(kPasteEnd);
    pasting_ = false;
    dropping_ = false;
}

void KeyDecoder::reset() {
    ready_.clear();
    afterCr_ = false;
    if (pasting_) {
        // A half-read end marker must still be seen: keep the sequence state.
        dropping_ = true;
        return;
    }
    state_ = State::Ground;
}

void KeyDecoder::emit(int key) {
    if (key == kPasteStart) {
        pasting_ = true;
    } else if (key == kPasteEnd) {
        pasting_ = false;
        if (dropping_) {
            dropping_ = false;
            return;
        }
    }
    if (!dropping_) ready_.push_back(key);
}

// What came of the sequence so far is one key without a character.
void KeyDecoder::swallowSequence() {
    emit(kNonCharKey);
    state_ = State::Ground;
}

// A byte that cannot belong to the sequence ends it and is read afresh, so
// an Enter typed after a lone ESC still counts.
void KeyDecoder::breakOff(unsigned char b) {
    swallowSequence();
    take(b);
}

// A final byte closes the sequence as part of it; any other byte breaks it off.
void KeyDecoder::closeOn(unsigned char b) {
    if (IsFinal(b)) {
        swallowSequence();
    } else {
        breakOff(b);
    }
}

// Each state reads its own bytes; a byte that breaks off a sequence is read
// again from Ground, so it is never lost.
void KeyDecoder::take(unsigned char b) {
    switch (state_) {
    case State::Ground: takeGround(b); return;
    case State::Escape: takeEscape(b); return;
    case State::Csi: takeCsi(b); return;
    case State::CsiFunction: takeCsiFunction(b); return;
    case State::Ss3: takeSs3(b); return;
    case State::Utf8: takeUtf8(b); return;
    }
}

// One byte, one key, except where a sequence starts.
void KeyDecoder::takeGround(unsigned char b) {
    const bool afterCr = afterCr_;
    afterCr_ = false;
    if (b == 0x1B) {
        state_ = State::Escape;
    } else if (b == 13) {
        emit(13);
        afterCr_ = true;
    } else if (b == 10) {
        if (!afterCr) emit(13);  // CR LF (a pasted line end) is one Enter
    } else if (b == 127 || b == 8) {
        emit(8);
    } else if (b < 0x80) {
        emit(b);
    } else if (IsUtf8Lead(b)) {
        startUtf8(b);
    } else {
        emit(kNonCharKey);  // a stray continuation byte or an invalid lead byte
    }
}

// After ESC: a sequence starts, or the ESC stands for a key of its own.
void KeyDecoder::takeEscape(unsigned char b) {
    if (b == '[') {
        state_ = State::Csi;
        seqLength_ = 0;
    } else if (b == 'O') {
        state_ = State::Ss3;
        seqLength_ = 0;
    } else if (b == 0x1B) {
        emit(kNonCharKey);  // the first ESC stood alone; the second may start a sequence
    } else if (b >= 0x20 && b < 0x7F) {
        swallowSequence();  // Alt with a key: the key must not count as typed
    } else {
        breakOff(b);
    }
}

// After ESC [: parameters and intermediates up to a final byte.
void KeyDecoder::takeCsi(unsigned char b) {
    if (b == '[' && seqLength_ == 0) {
        state_ = State::CsiFunction;
    } else if (IsCsiParameter(b)) {
        keepCsiParameter(b);
    } else if (IsFinal(b)) {
        endCsi(b);
    } else {
        breakOff(b);  // a control byte
    }
}

// Only the first few bytes are kept: enough to tell the paste markers
// (the 200 of ESC [ 200 ~) from longer sequences, which only count.
void KeyDecoder::keepCsiParameter(unsigned char b) {
    if (seqLength_ < static_cast<int>(sizeof params_)) params_[seqLength_] = static_cast<char>(b);
    ++seqLength_;
}

// ESC [ 200 ~ and ESC [ 201 ~ mark a pasted text; any other final sequence
// is a key without a character.
void KeyDecoder::endCsi(unsigned char final) {
    const bool paste = final == '~' && seqLength_ == 3 && params_[0] == '2' && params_[1] == '0';
    if (paste && params_[2] == '0') {
        emit(kPasteStart);
    } else if (paste && params_[2] == '1') {
        emit(kPasteEnd);
    } else {
        emit(kNonCharKey);
    }
    state_ = State::Ground;
}

// The Linux console's ESC [ [ A for F1: always one byte more.
void KeyDecoder::takeCsiFunction(unsigned char b) { closeOn(b); }

// After ESC O: a final byte, perhaps after parameters (ESC O 1 ; 5 P).
void KeyDecoder::takeSs3(unsigned char b) {
    if (!IsCsiParameter(b)) closeOn(b);
}

// The lead byte tells the length and gives the top bits of the value.
void KeyDecoder::startUtf8(unsigned char lead) {
    state_ = State::Utf8;
    utf8Length_ = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    utf8Left_ = utf8Length_ - 1;
    utf8Value_ = lead & (lead < 0xE0 ? 0x1Fu : lead < 0xF0 ? 0x0Fu : 0x07u);
}

void KeyDecoder::takeUtf8(unsigned char b) {
    if (!IsUtf8Continuation(b)) {
        breakOff(b);
        return;
    }
    utf8Value_ = (utf8Value_ << 6) | (b & 0x3Fu);
    if (--utf8Left_ > 0) return;
    state_ = State::Ground;
    endUtf8();
}

void KeyDecoder::endUtf8() {
    const int code = IsUnicodeScalar(utf8Value_, utf8Length_) ? Cp437FromUnicode(utf8Value_) : -1;
    // A symbol that shares its code with a control key (the note is 13,
    // Enter) must not act as one.
    emit(code >= 128 ? code : kNonCharKey);
}

}  // namespace quandril
