/*
 * A save request hands play straight back to ContinueOrSave, while a load request throws
 * FileFailure.
 */
#include "data/saved_game.h"

namespace quandril {

Step SaveGame(Game&) { return Step::ContinueOrSave; }
Step LoadGame(Game&) { throw FileFailure("QUANSAVE.DAT: saved games are not read yet"); }

}  // namespace quandril
