x = [==[ long
string ]==] .. "esc\065\n\z" --[[ comment