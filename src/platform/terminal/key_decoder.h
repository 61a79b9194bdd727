#pragma once
// Terminal input bytes to game keys. Escape sequences (cursor and function
// keys, Alt combinations) become one kNonCharKey each, so none of their
// bytes reach an entry as letters; the markers of bracketed paste become
// kPasteStart and kPasteEnd; UTF-8 characters become their code page 437
// code.
#include <cstdint>
#include <deque>
#include <string_view>

#include "core/ports.h"

namespace quandril {

class KeyDecoder {
public:
    // How long a lone ESC (or an unfinished character) may wait for the rest.
    static constexpr std::int64_t kFollowUpMs = 100;

    void feed(std::string_view bytes);
    // The next decoded key, or kNoKey.
    int next();
    // Bytes are held that may still grow into a longer key.
    bool holding() const { return state_ != State::Ground; }
    // No follow-up came in time: what is held becomes a key.
    void expire();
    // Inside a paste: its start marker came, its end has not.
    bool pasting() const { return pasting_; }
    // The paste's end marker never came: it ends here.
    void endPaste();
    // Forgets everything held and decoded. Inside a paste, the rest of it
    // is dropped as it comes, up to and with its end marker.
    void reset();

private:
    enum class State {
        Ground,       // between keys
        Escape,       // after ESC
        Csi,          // after ESC [
        CsiFunction,  // after ESC [ [
        Ss3,          // after ESC O
        Utf8,         // inside a character of several bytes
    };
    // take() hands each byte to the function of the current state.
    void take(unsigned char b);
    void takeGround(unsigned char b);
    void takeEscape(unsigned char b);
    void takeCsi(unsigned char b);
    void takeCsiFunction(unsigned char b);
    void takeSs3(unsigned char b);
    void takeUtf8(unsigned char b);

    void keepCsiParameter(unsigned char b);
    void endCsi(unsigned char final);
    void startUtf8(unsigned char lead);
    void endUtf8();
    // The ways an escape sequence ends without a key of its own.
    void swallowSequence();
    void breakOff(unsigned char b);
    void closeOn(unsigned char b);
    void emit(int key);

    std::deque<int> ready_;
    State state_ = State::Ground;
    int seqLength_ = 0;
    char params_[4] = {};  // the first parameter bytes of a CSI sequence
    bool pasting_ = false;
    bool dropping_ = false;  // the rest of a flushed paste
    int utf8Left_ = 0;
    int utf8Length_ = 0;
    char32_t utf8Value_ = 0;
    bool afterCr_ = false;
};

}  // namespace quandril
