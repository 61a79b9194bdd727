# The game's own layers, shared by the terminal build and the web build.
# Bottom up: core (ports, arrays, number text, music macro) -> console and
# rules -> game (the record every step works on) and data (the files) ->
# the screens and steps of each subsystem -> app (added by the caller).
quandril_layer(quandril_core core)
quandril_layer(quandril_console console DEPS quandril_core)
quandril_layer(quandril_rules rules DEPS quandril_core)
quandril_layer(quandril_data data DEPS quandril_rules)
quandril_layer(quandril_game game DEPS quandril_console quandril_rules)
quandril_layer(quandril_statement statement DEPS quandril_game)
quandril_layer(quandril_transactions transactions DEPS quandril_statement)
quandril_layer(quandril_cycle cycle DEPS quandril_game)
quandril_layer(quandril_endgame endgame DEPS quandril_game)
# The computer traders: they read the screen and type, as a player does.
quandril_layer(quandril_computer computer DEPS quandril_core)
