// The message queue: every window's input in one queue on one thread.
#pragma once

#include <cstdint>

#include "kit/core/codes.h"

namespace kit {

struct message {
    int32_t VALUE1 = 0;  // key code, mouse button, command number, control id, timer id
    int32_t VALUE2 = 0;  // dialog id of a button or field message; new width of a resize
    int32_t VALUE3 = 0;  // mouse press: 0 in the main plot window
    int32_t VALUE4 = 0;
    float GX = 0, GY = 0;  // mouse position in graphics units of the receiving window
    int32_t WIN = 0;       // window handle, or dialog id
};

// Waits for the next message and removes it. A headless run whose script has
// run dry receives a running timer's expiry, else a close request.
void WMessage(int32_t& type, message& msg);
// Whether the last close request was made up for a headless script that ran
// dry: nobody is there to answer a question about unsaved work.
bool close_made_up();
// Takes the next waiting message without waiting; type msg_none when none.
void WMessagePeek(int32_t& type, message& msg);
// Switches delivery of a message type on (1) or off (0). Off by default:
// mouse moves and field changes; every other type is on.
void WMessageEnable(int type, int on);
bool message_enabled(int type);
// Starts timer `id`: one expiry message (msg_timer, VALUE1 = id) after `period_ms`.
void WMessageTimer(int period_ms, int id = 1);
// Puts a message in front of any input yet to come (e.g. a first menu command).
void post_message(int32_t type, const message& msg);
// Waits `hundredths` of a second while the front end keeps windows painted
// (headless: returns at once).
void wait_serving(int hundredths);

}  // namespace kit
