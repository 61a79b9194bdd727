#!/usr/bin/env bash
# Keys that reach the server in one packet while the game waits for them
# are all taken, in order: initials, a name and a whole transaction line,
# each sent by the client in one write. A key sent while the ticker is
# still scrolling a question in is discarded at the entry, as always.
source "$(dirname "$0")/server_helpers.bash"

start_server --seed 5
make_key ann
client a new ann
wait_row a 5 "GAME CODE: [A-Z0-9]{6}"

# together NAME TEXT: TEXT and Enter in one write to NAME's client.
together() { tm send-keys -t "=$1:" -l "$2"$'\r'; }

key a S
# The initials question scrolls in through the ticker, taking its time; a
# Q sent as soon as its first letters show arrives long before it comes to
# rest, while the game is busy writing it.
wait_row a 22 "Input i"
row_matches a 22 "trader +1 \\?" && fail "the question came to rest before a key could be sent during the ticker"
key a Q
wait_question a "Input initials for trader +1"
[[ $(row a 24) =~ ^\?\ ?$ ]] || fail "the key sent during the ticker reached the entry: '$(row a 24)'"

together a AN
wait_question a "Input name for trader +1"
together a ANN
# The news and the board at the game's own pace take their time.
wait_row a 24 "PRESS -C- TO CONTINUE OR S TO SAVE GAME" 60
key a C
wait_row a 1 "^ANN\\(AN\\)"
wait_for 5 "ANN's prompt" prompt_ready a
together a ZEN/B/100
wait_row a 4 "^ ZEN .* 100 +\\$" 10
finish
