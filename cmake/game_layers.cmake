# The game's own layers and the app library, shared by the terminal build and
# the web build. Bottom up: core (ports, arrays, number text, music macro) ->
# console and rules -> game (the record every step works on) and data (the
# files) -> the steps and screens: transactions (a trader's turn) and cycle
# (the rest, from the title to the final evaluation) -> app (the step driver
# and what is put around the game). The programs add their platform.
quandril_layer(quandril_core core)
quandril_layer(quandril_console console DEPS quandril_core)
quandril_layer(quandril_rules rules DEPS quandril_core)
quandril_layer(quandril_data data DEPS quandril_rules)
quandril_layer(quandril_game game DEPS quandril_console quandril_rules)
quandril_layer(quandril_transactions transactions DEPS quandril_game)
quandril_layer(quandril_cycle cycle DEPS quandril_game quandril_data)
# The computer traders: they read the screen and type, as a player does.
quandril_layer(quandril_computer computer DEPS quandril_core)
quandril_layer(quandril_platform_portable platform/portable DEPS quandril_core)
quandril_layer(quandril_app app
  DEPS quandril_cycle quandril_transactions quandril_computer quandril_platform_portable)
