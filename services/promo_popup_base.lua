-- What every promotional pop-up template shares; the prefix keeps these apart from the game's
-- globals. Each template defines _promo_Button with _promo_ButtonMaker.

-- A maker of buttons from tables: a button's "label", when it has one, becomes a caption
-- filling it, whose text is caption(label).
function _promo_ButtonMaker(caption)
  return function(button)
    local label = button.label
    button.label = nil
    button.doNotScale = true
    button.typename = 'Button'
    if label then
      button[#button + 1] = SelectLayer(kAllLayers)
      button[#button + 1] = FitToChildren()
      button[#button + 1] = AppendStyle(_promo_ButtonStyle)
      button[#button + 1] = Text{ name = 'label', x = 0, y = 0, w = kMax, h = kMax,
        label = caption(label) }
      button[#button + 1] = PopStyle()
    end
    return function() DoWindow(button) end
  end
end

-- A text of the pop-up, shown as written, centred at the top of its place.
function _promo_Text(name, font, text, x, y, w, h)
  return Text{ name = name, font = font, doNotScale = true, label = '#' .. text,
    flags = kHAlignCenter + kVAlignTop, x = x, y = y, w = w, h = h }
end

-- A close button at (x, y) with the caption of the label key and the two images.
function _promo_CloseButton(x, y, label, up, down, command)
  return _promo_Button{ name = 'close', x = x, y = y, label = label, graphics = { up, down },
    command = command }
end

-- The address field on its background, with an invisible button over it that focuses it.
function _promo_EmailField(field)
  local box = Bitmap{
    name = 'nameeditbox', image = field.background, x = field.x, y = field.y,
    TextEdit{
      -- The field shows its text as written: the label's markup escapes come off.
      name = 'emailedit', doNotScale = true, label = (string.gsub(field.label, '\\(.)', '%1')),
      enablewindow = field.enablewindow, clearinitial = field.clearinitial, font = field.font,
      x = 6, y = 8, w = kMax - 10, h = field.h,
      flags = kVAlignCenter + kHAlignCenter, length = 120, autoshrink = true,
      ignore = '()\\"\'[],;:',
    },
  }
  local button = Button{
    name = 'textfieldbutton', label = '# ', x = field.x, y = field.y,
    w = field.buttonw, h = field.buttonh,
    command = function() field.focus('emailedit') end,
  }
  return function()
    box()
    button()
  end
end

-- The submit command of an address form: an empty or malformed address shows the OK box of its
-- message and gives the focus back to the field; a good one goes to accept.
function _promo_EmailCommand(focus, okBox, accept)
  return function()
    local address = GetLabel('emailedit')
    local refusal = nil
    if address == '' then
      refusal = 'emptyemail'
    elseif not ServerIsValidEmail(address) then
      refusal = 'invalidemail'
    end
    focus('')
    if refusal then
      DoModalString(okBox(refusal), 'popupok')
      focus('emailedit')
    else
      accept(address)
    end
  end
end

