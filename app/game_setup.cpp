// placeholder until the game wiring lands
