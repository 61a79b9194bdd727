#!/usr/bin/env bash
# Runs door.test.mjs against the quandril-server given, or skips (77) where
# what it needs is missing: node, playwright-core (npm ci --prefix web),
# Chromium, tmux and the OpenSSH client.
set -u
server=${1:?usage: door_test.sh QUANDRIL-SERVER}
here=$(cd "$(dirname "$0")" && pwd)
for tool in node tmux ssh ssh-keygen; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
command -v chromium >/dev/null || command -v chromium-browser >/dev/null || { echo "SKIP: no chromium"; exit 77; }
[[ -d $here/../node_modules/playwright-core ]] || { echo "SKIP: no playwright-core (npm ci --prefix web)"; exit 77; }
QUANDRIL_SERVER=$server exec node --test "$here/door.test.mjs"
